/*
 * Reads database metadata and rewrites SQL text for datasets. readSchema loads every user table's
 * columns from the system tables, and schemaOf caches the result per connection, so columnInfo and
 * dateColumnTable answer from memory after the first call. toPositional splits named :params out
 * of a statement, and PositionalStatement::sql rebuilds it with ? markers. withCondition splices
 * an extra condition into a simple SELECT. uniqueKeyColumns maps a unique-violation message back
 * to the columns involved.
 */
#include "dataset_sql.h"

#include "connection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace garo::sqlmeta {

using TableColumns = QHash<QString, ColumnInfo>;
using Schema = QHash<QString, TableColumns>;

static Schema readSchema(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The NULL flag and the default source fall back from the column to its domain. The default
    // source is cast to VARCHAR so it is read as text.
    const QString sql = QStringLiteral(
        "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH,"
        " COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0),"
        " CAST(COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) AS VARCHAR(4000)),"
        " f.RDB$FIELD_TYPE, COALESCE(f.RDB$FIELD_SCALE, 0)"
        " FROM RDB$RELATION_FIELDS rf"
        " JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
        " WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0");
    if (!execChecked(q, sql))
        throwDbError(q);
    // Strips a leading DEFAULT keyword, so "DEFAULT 'N'" becomes "'N'" for evaluateDefault.
    static const QRegularExpression keyword(QStringLiteral("^\\s*DEFAULT\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    Schema schema;
    while (q.next()) {
        ColumnInfo info;
        info.charLength = q.value(2).toInt();
        info.notNull = q.value(3).toInt() != 0;
        info.defaultSource = q.value(4).toString().remove(keyword).trimmed();
        // Whole-number types without a scale (with one they are NUMERIC, read as doubles).
        if (q.value(6).toInt() == 0) {
            // Type codes not listed leave integerBytes as ColumnInfo starts it.
            switch (q.value(5).toInt()) {
            case 7:
                info.integerBytes = 2;
                break;
            case 8:
                info.integerBytes = 4;
                break;
            case 16:
                info.integerBytes = 8;
                break;
            }
        }
        info.isDate = q.value(5).toInt() == 12;
        // Both names are upper-cased to match the upper-cased lookups in columnInfo.
        schema[q.value(0).toString().toUpper()][q.value(1).toString().toUpper()] = info;
    }
    return schema;
}

static const Schema &schemaOf(const QSqlDatabase &db)
{
    static QHash<QString, Schema> cache;
    // There is one schema per connection name, host and database. It is read on first use and kept
    // for the life of the process, so later schema changes are not seen.
    const QString key = db.connectionName() + '|' + db.hostName() + '|' + db.databaseName();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, readSchema(db));
    return *it;
}

QString dateColumnTable(const QSqlDatabase &db, const QString &column)
{
    const Schema &schema = schemaOf(db);
    QString found;
    // Returns empty unless exactly one table has a column of that name and that column is a date.
    // A second table, or a first one that is not a date, ends the search.
    for (auto t = schema.constBegin(); t != schema.constEnd(); ++t) {
        const auto c = t->constFind(column);
        if (c == t->constEnd())
            continue;
        if (!found.isEmpty() || !c->isDate)
            return {};
        found = t.key();
    }
    return found;
}

const ColumnInfo *columnInfo(const QSqlDatabase &db, const QString &table, const QString &column)
{
    const Schema *it = &schemaOf(db);
    const auto t = it->constFind(table.toUpper());
    if (t == it->constEnd())
        return nullptr;
    const auto c = t->constFind(column.toUpper());
    return c == t->constEnd() ? nullptr : &*c;
}

QVariant evaluateDefault(const QSqlDatabase &db, const QString &source)
{
    // For example, "'it''s'" gives "it's", "42" gives qlonglong 42, and "1.5" gives a double.
    // Empty or NULL gives a null QVariant. Anything else is evaluated by the server through a
    // one-row SELECT.
    const QString s = source.trimmed();
    if (s.isEmpty() || s.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    if (s.size() >= 2 && s.startsWith('\'') && s.endsWith('\''))
        return s.mid(1, s.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    bool ok = false;
    const qlonglong whole = s.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = s.toDouble(&ok);
    if (ok)
        return real;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!execChecked(q, QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(s)) || !q.next())
        throwDbError(q);
    return q.value(0);
}

static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_' || c == '$';
}

PositionalStatement toPositional(const QString &sql)
{
    PositionalStatement out;
    QString piece;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto copyUntil = [&](qsizetype end) {
        piece += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        // Quoted text and comments are copied as they are, so a colon inside them is not a
        // parameter. An unterminated one runs to the end of the text.
        if (c == '\'' || c == '"') {
            qsizetype end = i + 1;
            while (end < n && sql[end] != c)
                ++end;
            copyUntil(qMin(end + 1, n));
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const qsizetype end = sql.indexOf('\n', i);
            copyUntil(end < 0 ? n : end);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(end < 0 ? n : end + 2);
        } else if (c == ':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            out.params.append(sql.mid(i + 1, end - i - 1).toUpper());
            out.pieces.append(piece);
            piece.clear();
            i = end;
        } else {
            piece += c;
            ++i;
        }
    }
    // Pieces always holds one more entry than params. For example, "A = :a AND B = :b_2" gives the
    // pieces "A = ", " AND B = " and "", and the params A and B_2.
    out.pieces.append(piece);
    return out;
}

QString withCondition(const QString &select, const QString &condition)
{
    // The words outside brackets, quotes and comments, with where they start.
    struct Word
    {
        QString text;
        qsizetype at;
    };
    QList<Word> words;
    int depth = 0;
    const qsizetype n = select.size();
    // Words inside brackets, such as subqueries and function calls, are skipped, so their WHERE,
    // ORDER or refused words do not count.
    for (qsizetype i = 0; i < n;) {
        const QChar c = select[i];
        if (c == '\'' || c == '"') {
            const qsizetype end = select.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == '-' && i + 1 < n && select[i + 1] == '-') {
            const qsizetype end = select.indexOf('\n', i);
            i = end < 0 ? n : end;
        } else if (c == '/' && i + 1 < n && select[i + 1] == '*') {
            const qsizetype end = select.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            --depth;
            ++i;
        } else if (isNameChar(c)) {
            qsizetype end = i;
            while (end < n && isNameChar(select[end]))
                ++end;
            if (depth == 0)
                words.append({select.mid(i, end - i).toUpper(), i});
            i = end;
        } else if (c == ';') {
            // A semicolon, like every other refusal below, gives an empty string, meaning the
            // condition could not be added.
            return {};
        } else {
            ++i;
        }
    }
    if (words.isEmpty() || words.first().text != QLatin1String("SELECT"))
        return {};
    // If any of these words appears outside brackets, the result is empty.
    static const QStringList refused
        = {"GROUP", "HAVING", "UNION", "FIRST", "SKIP", "ROWS",  "PLAN",
           "FETCH", "OFFSET", "FOR",   "WITH",  "INTO", "WINDOW"};
    qsizetype where = -1, order = -1;
    for (const Word &w : std::as_const(words)) {
        if (refused.contains(w.text))
            return {};
        if (w.text == QLatin1String("WHERE") && where < 0)
            where = w.at;
        else if (w.text == QLatin1String("ORDER") && order < 0)
            order = w.at;
    }
    const qsizetype end = order < 0 ? n : order;
    const QString tail = order < 0 ? QString() : QStringLiteral(" ") + select.mid(order);
    if (where < 0)
        return select.left(end).trimmed() + QStringLiteral(" WHERE ") + condition + tail;
    // 5 is the length of WHERE. The old condition is bracketed so an OR in it cannot absorb C:
    // "SELECT * FROM T WHERE A = 1 ORDER BY X" gives "SELECT * FROM T WHERE (A = 1) AND C ORDER BY
    // X".
    const qsizetype from = where + 5;
    return select.left(from) + QStringLiteral(" (") + select.mid(from, end - from).trimmed()
        + QStringLiteral(") AND ") + condition + tail;
}

QString PositionalStatement::sql(const QVariantList &values) const
{
    QString out = pieces.value(0);
    for (qsizetype i = 0; i < params.size(); ++i) {
        // A null value, or a missing one, becomes a literal NULL instead of a marker. For example,
        // values (1, null) for "A = :a AND B = :b" give "A = ? AND B = NULL".
        out += values.value(i).isNull() ? QLatin1String("NULL") : QLatin1String("?");
        out += pieces.value(i + 1);
    }
    return out;
}

QString statementTable(const QString &sql)
{
    // For example, `UPDATE "orders" SET` gives ORDERS. A statement of any other shape gives an
    // empty string.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+\"?([A-Za-z0-9_$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

QStringList uniqueKeyColumns(const QSqlDatabase &db, const QString &errorText,
                             const QStringList &candidates)
{
    // "violation of PRIMARY or UNIQUE KEY constraint "UQ_X" on table ..." and "attempt to
    // store duplicate value (visible to active transactions) in unique index "UQ_X"".
    static const QRegularExpression named(QStringLiteral("(?:constraint|index)\\s+\"([^\"]+)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = named.match(errorText);
    // A message without a quoted constraint or index name gives an empty list.
    if (!m.hasMatch())
        return {};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A constraint names its index; an index is named itself.
    if (!q.prepare(QStringLiteral(
            "SELECT TRIM(s.RDB$FIELD_NAME), CAST(i.RDB$EXPRESSION_SOURCE AS VARCHAR(4000))"
            " FROM RDB$INDICES i"
            " LEFT JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME"
            " WHERE i.RDB$INDEX_NAME = COALESCE((SELECT rc.RDB$INDEX_NAME"
            " FROM RDB$RELATION_CONSTRAINTS rc WHERE rc.RDB$CONSTRAINT_NAME = ?), ?)"
            " ORDER BY s.RDB$FIELD_POSITION"))) {
        throwDbError(q);
    }
    const QString name = m.captured(1);
    q.addBindValue(name);
    q.addBindValue(name);
    if (!execChecked(q))
        throwDbError(q);
    QStringList columns;
    QString expression;
    while (q.next()) {
        if (!q.value(0).isNull())
            columns << q.value(0).toString().toUpper();
        expression = q.value(1).toString();
    }
    // For an expression index, the result is each candidate that appears as a whole word in the
    // expression, in candidate order.
    if (columns.isEmpty() && !expression.isEmpty()) {
        for (const QString &candidate : candidates) {
            const QRegularExpression word(
                QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(candidate)),
                QRegularExpression::CaseInsensitiveOption);
            if (word.match(expression).hasMatch())
                columns << candidate;
        }
    }
    return columns;
}

} // namespace garo::sqlmeta
