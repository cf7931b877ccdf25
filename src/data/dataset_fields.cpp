/*
 * Builds the dataset's field list and looks fields up by name or position. When a query opens,
 * buildFields turns the result record's columns into Field objects in column order. It reuses each
 * plain Field already held under the same name, checks that every field declared ahead is among
 * the columns, and appends the calculated fields after them. Types come from the column's
 * metatype, and text sizes and integer widths come from the cached schema. applyTableMetadata then
 * marks which fields belong to the update table. Name lookups go through Private::indexOf, so
 * every change to the list is followed by reindex.
 */
#include "dataset_p.h"

#include <QSqlField>
#include <QSqlRecord>

// The fields of a dataset: read from the query's columns, declared ahead, calculated.

namespace garo {

namespace {

FieldType fieldTypeFor(QMetaType type)
{
    // Any type not listed, strings included, becomes Text, and Char counts as a whole number.
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::Timestamp;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QByteArray:
        return FieldType::Binary;
    default:
        return FieldType::Text;
    }
}

} // namespace

void Dataset::Private::buildFields(const QSqlRecord &record)
{
    // A field declared ahead that the query does not return is a mistake in the data module.
    for (const auto &f : fields) {
        // This is checked before the list is touched, so the throw leaves the current fields as
        // they were.
        if (f->m_declared && record.indexOf(f->name()) < 0)
            throw Error(QStringLiteral("Zapytanie nie zwraca pola %1.").arg(f->name()));
    }
    std::vector<std::unique_ptr<Field>> old = std::move(fields);
    fields.clear();
    // Moves out the first old field whose name matches case-insensitively and leaves a null slot,
    // so it cannot be taken twice or appended again below.
    auto take = [&old](const QString &name) -> std::unique_ptr<Field> {
        for (auto &f : old) {
            if (f && f->name().compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        }
        return nullptr;
    };
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField column = record.field(i);
        const QString name = column.name().toUpper();
        std::unique_ptr<Field> f = take(name);
        // A name never seen before gets a new Text field. So does a calculated field that shares a
        // returned column's name: that calculated field is dropped, and the column wins.
        if (!f || f->isCalculated())
            f.reset(new Field(name, FieldType::Text, false));
        f->m_name = name;
        f->m_declared = false;
        f->m_type = fieldTypeFor(column.metaType());
        f->m_tableName = column.tableName().toUpper();
        const bool sized = f->m_type == FieldType::Text || f->m_type == FieldType::Integer;
        // The schema is consulted only for text and integer columns with a table name. Expressions
        // have no table name and get no info.
        const sqlmeta::ColumnInfo *info = sized && !f->m_tableName.isEmpty()
            ? sqlmeta::columnInfo(db, f->m_tableName, name)
            : nullptr;
        // A size set by hand is kept. Otherwise text takes the column's character length and every
        // other type gets 0.
        if (!f->m_sizeSet)
            f->m_size = info && f->m_type == FieldType::Text ? info->charLength : 0;
        if (f->m_type == FieldType::Integer) {
            // The column's own width; an expression's as the client describes it.
            const int bytes = info && info->integerBytes ? info->integerBytes
                : column.metaType().id() == QMetaType::LongLong
                    || column.metaType().id() == QMetaType::ULongLong
                ? 8
                : 4;
            // For example, COUNT(*) with no table and a LongLong metatype gets 8, while a table
            // column whose schema gives 2 bytes gets 2.
            f->setIntegerBytes(bytes);
        }
        fields.push_back(std::move(f));
    }
    // Calculated fields not displaced by a column go after all the query's columns, in their old
    // order, so field i matches row column i for the columns read.
    for (auto &f : old) {
        if (!f)
            continue;
        if (f && f->isCalculated())
            fields.push_back(std::move(f));
    }
    // Set before applyTableMetadata, which does nothing until the fields are built.
    fieldsBuilt = true;
    reindex();
    applyTableMetadata();
}

void Dataset::Private::applyTableMetadata()
{
    if (!fieldsBuilt)
        return;
    for (auto &f : fields) {
        const sqlmeta::ColumnInfo *info = nullptr;
        // Fields that are calculated, or that come from another table, get the flags cleared and
        // no default. A field with no table name is looked up in the update table by its name.
        if (!f->isCalculated() && !updateTable.isEmpty()
            && (f->m_tableName.isEmpty() || f->m_tableName == updateTable))
            info = sqlmeta::columnInfo(db, updateTable, f->name());
        f->m_inUpdateTable = info != nullptr;
        f->m_dbNotNull = info && info->notNull;
        f->m_defaultSource = info ? info->defaultSource : QString();
    }
}

Field &Dataset::addField(const QString &name)
{
    // An existing field of that name is returned untouched. A new one is an upper-cased Text field
    // marked declared, and buildFields then throws if the query does not return it.
    const int i = d->indexOf(name);
    if (i >= 0)
        return *d->fields[size_t(i)];
    auto f = std::unique_ptr<Field>(new Field(name.toUpper(), FieldType::Text, false));
    f->m_declared = true;
    d->fields.push_back(std::move(f));
    d->reindex();
    return *d->fields.back();
}

Field &Dataset::addCalculatedField(const QString &name, FieldType type, int size)
{
    // Calculated fields are only accepted before opening. Their size counts as set, so buildFields
    // never overwrites it.
    if (isOpen())
        throw Error(QStringLiteral("Pole obliczane %1 dodano do otwartego zbioru.").arg(name));
    if (d->indexOf(name) >= 0)
        throw Error(QStringLiteral("Zbiór danych ma już pole %1.").arg(name));
    auto f = std::unique_ptr<Field>(new Field(name, type, true));
    f->m_size = size;
    f->m_sizeSet = true;
    d->fields.push_back(std::move(f));
    d->reindex();
    return *d->fields.back();
}

Field &Dataset::field(const QString &name)
{
    return d->fieldAt(name);
}

const Field &Dataset::field(const QString &name) const
{
    return d->fieldAt(name);
}

Field &Dataset::field(int index)
{
    // Out-of-range indexes throw; findField is the non-throwing lookup, by name.
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Zbiór danych nie ma pola nr %1.").arg(index));
    return *d->fields[size_t(index)];
}

const Field &Dataset::field(int index) const
{
    // Reuses the bounds check of the non-const overload.
    return const_cast<Dataset *>(this)->field(index);
}

Field *Dataset::findField(const QString &name)
{
    const int i = d->indexOf(name);
    return i < 0 ? nullptr : d->fields[size_t(i)].get();
}

int Dataset::fieldIndex(const QString &name) const
{
    return d->indexOf(name);
}

int Dataset::fieldCount() const
{
    return int(d->fields.size());
}

} // namespace garo
