/*
 * Writes a dataset's edited rows back to the database and keeps the rows in memory and the view in
 * step with what was saved. append, insert and edit put a row into Insert or Edit state, with edit
 * keeping a backup copy of the stored row. post runs the before-post checks, then fills defaults
 * and checks required fields on a copy of the row. It executes the insert or modify statement,
 * which is either given through setUpdateStatements or generated from updateTable and keyField
 * through setUpdateTable, and stores the copy once the write succeeds. cancel restores the backup
 * or drops the new row, and remove discards any edit before deleting; database errors are reworded
 * where known and offered to optional handlers before being rethrown.
 */
#include "dataset_p.h"

#include "connection.h"
#include "rules.h"
#include "transaction.h"

#include <optional>

#include <QSqlError>
#include <QSqlQuery>

// Writing a dataset's rows: the update statements, new rows, post, cancel and delete.

namespace garo {

namespace {

// Counts as no value for a required field: a null, or a string that is empty; whitespace-only text
// and a zero are values.
bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

// With generatedStatements off the given text is returned unchanged. Otherwise the text is built
// from the fields marked m_inUpdateTable: kind 'i' inserts, 'm' modifies, any other kind deletes.
QString Dataset::Private::statement(const QString &given, char kind, const Row &values) const
{
    if (!generatedStatements)
        return given;
    QStringList columns;
    for (const auto &f : fields) {
        if (f->m_inUpdateTable)
            columns << f->name();
    }
    // The OLD_ parameter is bound by execute from its oldValues row, so the record is found by the
    // key it had when read.
    const QString where = QStringLiteral(" WHERE %1 = :OLD_%1").arg(keyField);
    switch (kind) {
    case 'i':
        // For columns ID and NAME of table T this gives "INSERT INTO T (ID, NAME) VALUES (:ID,
        // :NAME)": the leading colon plus the ", :" joins make every column a parameter.
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
            .arg(updateTable, columns.join(QStringLiteral(", ")),
                 columns.join(QStringLiteral(", :")));
    case 'm': {
        // Only what this edit changed: the other columns may hold what another window or
        // workstation saved since the row was read.
        QStringList sets;
        for (const QString &c : std::as_const(columns)) {
            const int column = indexOf(c);
            // The key never goes into SET. A column is set only when it differs from the backup
            // that edit() took.
            if (c != keyField && !sameValue(values.value(column), backup.value(column)))
                sets << QStringLiteral("%1 = :%1").arg(c);
        }
        // Empty tells post that nothing changed, so no statement runs.
        if (sets.isEmpty())
            return {};
        return QStringLiteral("UPDATE %1 SET %2").arg(updateTable, sets.join(", ")) + where;
    }
    default:
        return QStringLiteral("DELETE FROM %1").arg(updateTable) + where;
    }
}

// Binds each parameter in order and returns the affected row count, which post uses to notice a
// row deleted meanwhile. A name is looked up first as a field, then as OLD_ plus a field, then
// among the dataset's params; any other name raises Error.
int Dataset::Private::execute(const QString &statement, const Row &values,
                              const Row &oldValues) const
{
    if (statement.isEmpty())
        throw Error(QStringLiteral("Zbiór danych nie ma polecenia zapisu zmian."));
    const sqlmeta::PositionalStatement st = sqlmeta::toPositional(statement);
    QVariantList bound;
    // A name used twice is listed twice in params and is bound twice.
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
    try {
        QSqlQuery query(db);
        // A DbError goes through raiseConflict first, so an update conflict leaves as
        // UpdateConflict and anything else is rethrown unchanged.
        withBoundedLockWait(db, [&] { run(query, st, bound); });
        return query.numRowsAffected();
    } catch (const DbError &error) {
        raiseConflict(error);
        throw;
    }
}

void Dataset::Private::raiseUnstorable(const DbError &error, const Row &values) const
{
    // Only a transliteration failure is reworded; otherwise this returns and the caller rethrows
    // the original error.
    if (!error.text().contains(QLatin1String("Cannot transliterate character")))
        return;
    // The engine says only that a character could not be converted, not where it was.
    for (const auto &f : fields) {
        // The first text field, in field order, that holds a character reported by
        // unstorableCharacter is named. When no field does, this returns and the original error
        // goes on.
        if (!f->isText() || f->isCalculated())
            continue;
        const QString character = unstorableCharacter(values[f->index()].toString());
        if (character.isEmpty())
            continue;
        const QString details = QStringLiteral("\n\nSzczegóły błędu: ");
        // The engine's section is reused from its "Szczegóły błędu" heading when the text has one;
        // otherwise the whole text is appended under a new heading. A character of "€" is shown as
        // U+20AC, and the code is padded to at least four hex digits.
        const qsizetype engine = error.text().indexOf(details);
        throw DbError(QStringLiteral("Pole '%1' zawiera znak „%2” (U+%3), którego baza danych "
                                     "nie może zapisać, i zmian nie zapisano. Usuń ten znak i "
                                     "zapisz ponownie.")
                              .arg(f->label(), character,
                                   QString::number(character.toUcs4().value(0), 16)
                                       .toUpper()
                                       .rightJustified(4, u'0'))
                          + (engine < 0 ? details + error.text() : error.text().mid(engine)),
                      error.code());
    }
}

// Turns an update conflict into UpdateConflict, keeping the error code; any other error returns
// untouched.
void Dataset::Private::raiseConflict(const DbError &error)
{
    if (!isUpdateConflict(error))
        return;
    // The client's own text is English and says "deadlock": the user only needs to know
    // that someone else is at the same record and that trying again will do.
    throw UpdateConflict(QStringLiteral("Ten zapis jest właśnie zmieniany na innym "
                                        "stanowisku i zmian nie zapisano. "
                                        "Spróbuj zapisać je ponownie."),
                         error.code());
}

// Only null fields that have a DEFAULT clause are filled, each with evaluateDefault's value
// converted to the field type. post calls this on its copy, so a failed post leaves the row
// without them.
void Dataset::Private::fillDefaults(Row &values) const
{
    for (const auto &f : fields) {
        if (!f->databaseDefault().isEmpty() && values[f->index()].isNull())
            values[f->index()] = f->convert(sqlmeta::evaluateDefault(db, f->databaseDefault()));
    }
}

// Throws for the first required field with no value. Inside post this reaches the postError
// handler.
void Dataset::Private::checkRequired(const Row &values) const
{
    for (const auto &f : fields) {
        if (f->isRequired() && isEmptyValue(values[f->index()]))
            throw Error(QStringLiteral("Pole '%1' musi mieć wartość.").arg(f->label()));
    }
}

void Dataset::append()
{
    d->addRow(-1);
}

// A new row goes at the current position, or at 0 when no row is current.
void Dataset::insert()
{
    d->addRow(qMax(d->current, 0));
}

// A new row at `position` of the view (-1: at the end), current and in Insert state.
void Dataset::Private::addRow(int position)
{
    if (!q->isOpen())
        throw Error(QStringLiteral("Zbiór danych nie jest otwarty."));
    // An edit in progress is posted first; if that post fails, no row is added.
    if (q->isEditing() && !q->post())
        return;
    Row row(q->fieldCount());
    recalc(row);
    // Kept so that cancel can go back to the row that was current before the insert.
    currentBeforeInsert = current;
    // A position out of range, or -1, places the row at the end of the view.
    if (position < 0 || position > view.size())
        position = int(view.size());
    notify([this, position] { emit q->rowAboutToBeInserted(position); });
    rows.push_back(std::move(row));
    // calculated gains an entry so it stays as long as rows.
    calculated.push_back(1);
    // The new row always goes at the end of rows; only the view places it at `position`.
    view.insert(position, int(rows.size()) - 1);
    notify([this, position] { emit q->rowInserted(position); });
    current = position;
    // An inserted row has no backup: cancel removes it instead of restoring it.
    backup.clear();
    setState(State::Insert);
    emitCurrent();
    notifyDetails(true);
    // A detail row receives the master's key in its link field, set once the state is Insert.
    if (master)
        q->setValue(detailField, masterKey());
    if (afterInsert)
        afterInsert(*q);
}

void Dataset::edit()
{
    if (isEditing())
        return;
    if (!isOpen() || d->current < 0)
        throw Error(QStringLiteral("Brak zapisu do edycji."));
    // Calculated values are filled before the copy, so the backup, and a cancel restoring it,
    // include them.
    d->ensureCalculated(d->view[d->current]);
    d->backup = d->rows[size_t(d->view[d->current])];
    d->setState(State::Edit);
}

// Returns true when nothing was being edited or the row was saved. Returns false when a check
// refuses or the postError handler answers Abort, in which case the row stays in edit state.
bool Dataset::post()
{
    if (!isEditing())
        return true;
    // A copy: a check may add or drop checks of its own.
    const auto checks = d->beforePost;
    for (const auto &[context, check] : checks) {
        // Entries with a null context are skipped.
        if (context && !check())
            return false;
    }
    // A check may have posted or cancelled the row itself.
    if (!isEditing())
        return true; // a check settled the row itself
    if (d->beforePostCheck && !d->beforePostCheck(*this))
        return false;
    if (!isEditing())
        return true;
    const bool inserting = d->state == State::Insert;
    const int physical = d->physicalCurrent();
    // A copy: the stored row is replaced only after every write succeeds, so a failure leaves the
    // user's edit as it was.
    Row values = d->rows[size_t(physical)];
    try {
        // Ended (rolled back unless committed) before the error handler tells the user.
        std::optional<Transaction> transaction;
        // A transaction is only opened when a write step must run with the row's statement. It
        // joins one already open, or begins its own.
        if (d->writeStep && !d->keptInMemory) {
            transaction.emplace(
                d->db, Transaction::isOpen(d->db) ? Transaction::Join : Transaction::Begin);
        }
        if (inserting)
            d->fillDefaults(values);
        d->checkRequired(values);
        try {
            if (d->keptInMemory) {
                // A draft: nothing to write.
            } else if (inserting) {
                // For an insert the new values also serve as the old ones.
                d->execute(d->statement(d->insertSql, 'i'), values, values);
            } else if (const QString modify = d->statement(d->modifySql, 'm', values);
                       !modify.isEmpty() || !d->generatedStatements) {
                if (d->execute(modify, values, d->backup) == 0)
                    // Deleted meanwhile by another window or workstation: nothing was saved.
                    throw Error(
                        QStringLiteral("Nie zapisano zmian: zapisu nie ma już w bazie danych."));
            }
        } catch (const DbError &error) {
            // May replace the error with one naming the field that holds the unstorable character.
            d->raiseUnstorable(error, values);
            throw;
        }
        if (transaction) {
            try {
                // The write step runs in the same transaction after the row's own statement. The
                // commit comes only if the step succeeds.
                d->writeStep(*this);
            } catch (const DbError &error) {
                Private::raiseConflict(error);
                throw;
            }
            transaction->commit();
        }
    } catch (const Error &error) {
        // An Abort answer swallows the error and post returns false; any other answer, or no
        // handler, rethrows.
        if (d->postError && d->postError(*this, error) == ErrorAction::Abort)
            return false;
        throw;
    }
    d->rows[size_t(physical)] = std::move(values);
    d->recalcAt(physical);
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
        // Cancelling an insert removes the new row. Current then returns to the row current before
        // it, clamped to the view: with 5 rows, an insert at 4 and a cancel, current is qBound(0,
        // 4, 4) = 4.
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
    // An edit is undone by restoring the backup that edit() took.
    d->rows[size_t(d->physicalCurrent())] = d->backup;
    d->recalcAt(d->physicalCurrent());
    d->backup.clear();
    d->emitRowData(d->current);
    d->setState(State::Browse);
    d->notifyDetails(false);
}

bool Dataset::remove()
{
    if (!isOpen() || d->current < 0)
        return false;
    // An unposted new row is only dropped; nothing reaches the database.
    if (d->state == State::Insert) {
        cancel();
        return true;
    }
    // Any pending edit is discarded, so the delete acts on the row as stored.
    cancel();
    if (d->beforeDelete)
        d->beforeDelete(*this);
    const int physical = d->physicalCurrent();
    try {
        const Row &row = d->rows[size_t(physical)];
        // Rows kept in memory are removed without SQL. The row gives both the values and the old
        // values, so :OLD_ parameters take its current key.
        if (!d->keptInMemory)
            d->execute(d->statement(d->deleteSql, 'd'), row, row);
    } catch (const Error &error) {
        if (d->deleteError && d->deleteError(*this, error) == ErrorAction::Abort)
            return false;
        throw;
    }
    const int position = d->current;
    d->notify([this, position] { emit rowAboutToBeRemoved(position); });
    d->removePhysical(physical);
    // Current keeps its position, or moves to the last row when the last one went: with 3 rows,
    // removing position 2 leaves current at 1.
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
    // updateTable comes from the first statement that statementTable reads a table from, in the
    // order insert, modify, delete.
    for (const QString *s : {&insertSql, &modifySql, &deleteSql}) {
        if (d->updateTable.isEmpty())
            d->updateTable = sqlmeta::statementTable(*s);
    }
    // The record is found by the one old value the statements compare.
    for (const QString *s : {&modifySql, &deleteSql}) {
        QStringList old;
        for (const QString &name : sqlmeta::toPositional(*s).params) {
            if (name.startsWith(QLatin1String("OLD_")) && !old.contains(name))
                old << name;
        }
        if (d->keyField.isEmpty() && old.size() == 1)
            d->keyField = old.first().mid(4);
    }
    d->applyTableMetadata();
}

void Dataset::setUpdateTable(const QString &table, const QString &keyField)
{
    d->insertSql.clear();
    d->modifySql.clear();
    d->deleteSql.clear();
    d->generatedStatements = true;
    // Names are stored in upper case, as the statements and parameter lookups use them.
    d->updateTable = table.toUpper();
    d->keyField = keyField.toUpper();
    d->applyTableMetadata();
}

QString Dataset::updateTable() const
{
    return d->updateTable;
}

void Dataset::setKeptInMemory(bool kept)
{
    d->keptInMemory = kept;
}

void Dataset::setKeyField(const QString &field)
{
    d->keyField = field.toUpper();
}

QString Dataset::keyField() const
{
    return d->keyField;
}

void Dataset::addBeforePost(QObject *context, std::function<bool()> check)
{
    // Entries whose context has become null are pruned before the new one is added.
    std::erase_if(d->beforePost, [](const auto &entry) { return !entry.first; });
    d->beforePost.emplace_back(context, std::move(check));
}

void Dataset::setBeforePost(std::function<bool(Dataset &)> check)
{
    d->beforePostCheck = std::move(check);
}

void Dataset::setPostErrorHandler(ErrorHandler handler)
{
    d->postError = std::move(handler);
}

void Dataset::setDeleteErrorHandler(ErrorHandler handler)
{
    d->deleteError = std::move(handler);
}

void Dataset::setBeforeDelete(Handler check)
{
    d->beforeDelete = std::move(check);
}

void Dataset::setWriteStep(Handler step)
{
    d->writeStep = std::move(step);
}

// Maps a duplicate-key error to the dataset's fields, spelled as the dataset names them.
// Calculated fields are not offered as candidates, and key columns the dataset lacks are dropped.
QStringList duplicateKeyFields(Dataset &dataset, const DbError &error)
{
    QStringList candidates;
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        if (!dataset.field(i).isCalculated())
            candidates << dataset.field(i).name();
    }
    QStringList fields;
    for (const QString &column :
         sqlmeta::uniqueKeyColumns(dataset.database(), error.text(), candidates)) {
        if (dataset.findField(column))
            fields << dataset.findField(column)->name();
    }
    return fields;
}

} // namespace garo
