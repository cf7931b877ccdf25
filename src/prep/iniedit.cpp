/*
 * Edits INI text line by line as bytes, without parsing it into a map, so comments, order and
 * unrelated lines survive. sectionName and sameName give the case-insensitive header match that
 * setIniValue uses.
 */
#include "iniedit.h"

#include <QList>

static QByteArray sectionName(const QByteArray &trimmed)
{
    const int end = trimmed.indexOf(']');
    // "[ database ] ; x" gives "database"; a header without ']' takes the rest of the line.
    return trimmed.mid(1, end < 0 ? -1 : end - 1).trimmed();
}

static bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray setIniValue(const QByteArray &ini, const QByteArray &section, const QByteArray &key,
                       const QByteArray &value)
{
    // Any CRLF makes CRLF the line end of the whole output, which always ends with one.
    const QByteArray eol = ini.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QList<QByteArray> lines = ini.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }

    const QByteArray entry = key + '=' + value;
    bool inSection = false;
    bool sectionSeen = false;
    bool written = false;
    // The last non-blank line of the section, so a new key goes before trailing blank lines.
    qsizetype lastOfSection = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines[i].trimmed();
        if (trimmed.startsWith('[')) {
            inSection = sameName(sectionName(trimmed), section);
            if (inSection) {
                sectionSeen = true;
                lastOfSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed.isEmpty())
            lastOfSection = i;
        const int eq = trimmed.indexOf('=');
        // Lines starting with ';' are skipped even when they hold '='. The key is compared
        // trimmed, and the replaced line loses its indentation.
        if (eq < 0 || trimmed.startsWith(';') || !sameName(trimmed.left(eq).trimmed(), key))
            continue;
        if (written) {
            // i-- re-examines the line that moved into this slot.
            lines.removeAt(i--);
            continue;
        }
        lines[i] = entry;
        written = true;
    }
    if (!written) {
        if (sectionSeen) {
            lines.insert(lastOfSection + 1, entry);
        } else {
            lines.append('[' + section + ']');
            lines.append(entry);
        }
    }
    return lines.join(eol) + eol;
}
