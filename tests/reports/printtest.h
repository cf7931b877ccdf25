#pragma once

#include "reports/layout.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <algorithm>

// Helpers of the printout tests: where the PDFs are kept for a person to look at, and their
// text read back with pdftotext.
namespace garo::test {

// When the test documents are printed: "Data wydruku: 2024-03-08 09:30:15".
inline const QDateTime kPrintedAt({2024, 3, 8}, {9, 30, 15});

// build/test-output/<name>: kept after the run.
inline QString outputPath(const QString &name)
{
    QDir dir(qEnvironmentVariable("GARO_BIN_DIR") + "/../test-output");
    dir.mkpath(".");
    return dir.absoluteFilePath(name);
}

// The text of a PDF as pdftotext reads it, pages separated by form feeds; empty on failure
// (the test then fails on what it looks for).
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << "pdftotext failed:" << p.errorString() << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of the PDF with runs of blanks made one, so that texts laid out in columns read as
// words in a line.
inline QString simplifiedPdfText(const QString &path)
{
    QString text = pdfText(path);
    text.replace(QRegularExpression("[ \\t]+"), " ");
    return text;
}

// Where `text` lies on a page: its box, or a null rectangle when the page does not hold it.
inline QRectF rectOf(const report::Page &page, const QString &text)
{
    const report::PlacedText *t = page.find(text);
    return t ? t->rect : QRectF();
}

// The texts of all pages in order.
inline QStringList allTexts(const report::Document &document)
{
    QStringList out;
    for (const report::Page &page : document.pages)
        out << page.textList();
    return out;
}

// Whether `expected` appear in `texts` in this order (others may come between).
inline bool inOrder(const QStringList &texts, const QStringList &expected)
{
    qsizetype from = 0;
    for (const QString &e : expected) {
        from = texts.indexOf(e, from);
        if (from < 0) {
            qWarning() << "not found in order:" << e;
            return false;
        }
        ++from;
    }
    return true;
}

} // namespace garo::test
