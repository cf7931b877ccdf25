#pragma once

#include "dataset.h"

#include <QStringList>

// The common rules of deleting and of database errors on saving and deleting, with their
// message boxes. Data modules hand the two error rules to their queries; list windows delete
// through the confirmation.
namespace garo {

// Asks "Usunąć bieżący zapis?" and deletes the current row on Yes; a refusal by the database
// goes to the delete-error handler. Returns true when a row was deleted; without a current row
// it asks nothing.
bool deleteWithConfirmation(Dataset &dataset);

// The post-error handler of a record named `recordName` ("Kontrahent"): a duplicate key
// (-803) shows "<name> o takim kluczu już istnieje." under "Błąd zapisu do bazy danych",
// with a second line naming the field that holds the same value in another record, and
// aborts; any other error fails.
Dataset::ErrorHandler postErrorRule(const QString &recordName);
// That message for a duplicate key met saving the current row of `dataset`.
QString duplicateKeyMessage(Dataset &dataset, const QString &recordName, const DbError &error);
// The delete-error handler of a record named `recordName` in the genitive ("kontrahenta"):
// every error shows "Nie można usunąć <name> ponieważ jest w użyciu" under
// "Błąd usuwania zapisu" and aborts; a refusal by one of the schema's exceptions named in
// `exceptionsTold` (raised by a trigger) shows that exception's own message instead.
Dataset::ErrorHandler deleteErrorRule(const QString &recordName,
                                      const QStringList &exceptionsTold = {});
// The message of the schema's exception named in a database error text; empty when the error
// is no such exception.
QString databaseExceptionMessage(const QString &errorText);

} // namespace garo
