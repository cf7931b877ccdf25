#include "dataset_p.h"

#include "connection.h"

#include <QSqlError>
#include <QSqlQuery>

// Writing a dataset's rows: the update statements, new rows, post, cancel and delete.

namespace garo {

namespace {

bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

QString Dataset::Private::statement(const QString &given, char kind) const
{
    if (!generatedStatements)
        return given;
    QStringList columns;
    for (const auto &f : fields) {
        if (f->m_inUpdateTable)
            columns << f->name();
    }
    const QString where = QStringLiteral(" WHERE %1 = :OLD_%1").arg(keyField);
    switch (kind) {
    case 'i':
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
            .arg(updateTable, columns.join(QStringLiteral(", ")),
                 columns.join(QStringLiteral(", :")));
    case 'm': {
        QStringList sets;
        for (const QString &c : std::as_const(columns)) {
            if (c != keyField)
                sets << QStringLiteral("%1 = :%1").arg(c);
        }
        return QStringLiteral("UPDATE %1 SET %2").arg(updateTable, sets.join(", ")) + where;
    }
    default:
        return QStringLiteral("DELETE FROM %1").arg(updateTable) + where;
    }
}

int Dataset::Private::execute(const QString &statement, const Row &values,
                              const Row &oldValues) const
{
    if (statement.isEmpty())
        throw Error(QStringLiteral("Zbiór danych nie ma polecenia zapisu zmian."));
    const sqlmeta::PositionalStatement st = sqlmeta::toPositional(statement);
    QVariantList bound;
    for (const QString &name : st.params) {
        int column = indexOf(name);
        if (column >= 0) {
            bound.append(values[column]);
        } else if (name.startsWith(QLatin1String("OLD_")) && (column = indexOf(name.mid(4))) >= 0) {
            bound.append(oldValues[column]);
        } else if (params.contains(name)) {
            bound.append(params.value(name));
        } else {
            throw Error(
                QStringLiteral("Polecenie zapisu używa nieznanego parametru :%1.").arg(name));
        }
    }
    if (!keepWriteStatements) {
        QSqlQuery query(db);
        run(query, st, bound);
        return query.numRowsAffected();
    }
    const QString text = st.sql(bound);
    auto kept = keptStatements.find(text);
    if (kept == keptStatements.end()) {
        QSqlQuery query(db);
        if (!query.prepare(text))
            throwDbError(query.lastError());
        kept = keptStatements.insert(text, query);
    }
    bindAndExec(*kept, bound);
    return kept->numRowsAffected();
}

void Dataset::Private::fillDefaults(Row &values) const
{
    for (const auto &f : fields) {
        if (!f->databaseDefault().isEmpty() && values[f->index()].isNull())
            values[f->index()] = f->convert(sqlmeta::evaluateDefault(db, f->databaseDefault()));
    }
}

void Dataset::Private::checkRequired(const Row &values) const
{
    for (const auto &f : fields) {
        if (f->isRequired() && isEmptyValue(values[f->index()]))
            throw Error(QStringLiteral("Pole '%1' musi mieć wartość.").arg(f->label()));
    }
}

void Dataset::append()
{
    if (!isOpen())
        throw Error(QStringLiteral("Zbiór danych nie jest otwarty."));
    if (isEditing() && !post())
        return;
    Row row(fieldCount());
    d->recalc(row);
    d->currentBeforeInsert = d->current;
    const int position = rowCount();
    d->notify([this, position] { emit rowAboutToBeInserted(position); });
    d->rows.push_back(std::move(row));
    d->view.append(int(d->rows.size()) - 1);
    d->notify([this, position] { emit rowInserted(position); });
    d->current = position;
    d->backup.clear();
    d->setState(State::Insert);
    d->emitCurrent();
    d->notifyDetails(true);
    if (d->master)
        setValue(d->detailField, d->masterKey());
    if (d->afterInsert)
        d->afterInsert(*this);
}

void Dataset::edit()
{
    if (isEditing())
        return;
    if (!isOpen() || d->current < 0)
        throw Error(QStringLiteral("Brak zapisu do edycji."));
    d->backup = d->rows[size_t(d->view[d->current])];
    d->setState(State::Edit);
}

bool Dataset::post()
{
    if (!isEditing())
        return true;
    // A copy: a check may add or drop checks of its own.
    const auto checks = d->beforePost;
    for (const auto &[context, check] : checks) {
        if (context && !check())
            return false;
    }
    if (!isEditing())
        return true; // a check settled the row itself
    const bool inserting = d->state == State::Insert;
    const int physical = d->physicalCurrent();
    Row values = d->rows[size_t(physical)];
    try {
        if (inserting)
            d->fillDefaults(values);
        d->checkRequired(values);
        if (inserting)
            d->execute(d->statement(d->insertSql, 'i'), values, values);
        else if (d->execute(d->statement(d->modifySql, 'm'), values, d->backup) == 0)
            // Deleted meanwhile by another window or workstation: nothing was saved.
            throw Error(QStringLiteral("Nie zapisano zmian: zapisu nie ma już w bazie danych."));
    } catch (const Error &error) {
        if (d->postError && d->postError(*this, error) == ErrorAction::Abort)
            return false;
        throw;
    }
    d->recalc(values);
    d->rows[size_t(physical)] = std::move(values);
    d->backup.clear();
    d->emitRowData(d->current);
    d->setState(State::Browse);
    d->notifyDetails(false);
    return true;
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (d->state == State::Insert) {
        const int position = d->current;
        d->notify([this, position] { emit rowAboutToBeRemoved(position); });
        d->removePhysical(d->view[position]);
        // Those told of the removal may read the current row: it is one that exists.
        d->current
            = d->view.isEmpty() ? -1 : qBound(0, d->currentBeforeInsert, int(d->view.size()) - 1);
        d->notify([this, position] { emit rowRemoved(position); });
        d->setState(State::Browse);
        d->emitCurrent();
        d->notifyDetails(true);
        return;
    }
    Row &row = d->rows[size_t(d->physicalCurrent())];
    row = d->backup;
    d->recalc(row);
    d->backup.clear();
    d->emitRowData(d->current);
    d->setState(State::Browse);
    d->notifyDetails(false);
}

bool Dataset::remove()
{
    if (!isOpen() || d->current < 0)
        return false;
    if (d->state == State::Insert) {
        cancel();
        return true;
    }
    cancel();
    const int physical = d->physicalCurrent();
    try {
        const Row &row = d->rows[size_t(physical)];
        d->execute(d->statement(d->deleteSql, 'd'), row, row);
    } catch (const Error &error) {
        if (d->deleteError && d->deleteError(*this, error) == ErrorAction::Abort)
            return false;
        throw;
    }
    const int position = d->current;
    d->notify([this, position] { emit rowAboutToBeRemoved(position); });
    d->removePhysical(physical);
    d->current = d->view.isEmpty() ? -1 : qMin(position, int(d->view.size()) - 1);
    d->notify([this, position] { emit rowRemoved(position); });
    d->emitCurrent();
    d->notifyDetails(true);
    return true;
}

void Dataset::setUpdateStatements(const QString &insertSql, const QString &modifySql,
                                  const QString &deleteSql)
{
    d->insertSql = insertSql;
    d->modifySql = modifySql;
    d->deleteSql = deleteSql;
    d->generatedStatements = false;
    d->keyField.clear();
    d->updateTable.clear();
    for (const QString *s : {&insertSql, &modifySql, &deleteSql}) {
        if (d->updateTable.isEmpty())
            d->updateTable = sqlmeta::statementTable(*s);
    }
    d->applyTableMetadata();
}

void Dataset::setUpdateTable(const QString &table, const QString &keyField)
{
    d->insertSql.clear();
    d->modifySql.clear();
    d->deleteSql.clear();
    d->generatedStatements = true;
    d->updateTable = table.toUpper();
    d->keyField = keyField.toUpper();
    d->applyTableMetadata();
}

QString Dataset::updateTable() const
{
    return d->updateTable;
}

void Dataset::setKeepWriteStatements(bool keep)
{
    d->keepWriteStatements = keep;
    if (!keep)
        d->keptStatements.clear();
}

void Dataset::addBeforePost(QObject *context, std::function<bool()> check)
{
    std::erase_if(d->beforePost, [](const auto &entry) { return !entry.first; });
    d->beforePost.emplace_back(context, std::move(check));
}

void Dataset::setPostErrorHandler(ErrorHandler handler)
{
    d->postError = std::move(handler);
}

void Dataset::setDeleteErrorHandler(ErrorHandler handler)
{
    d->deleteError = std::move(handler);
}

} // namespace garo
