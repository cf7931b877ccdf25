/*
 * Supplies the shared delete confirmation and the dataset error handlers that turn post and delete
 * failures into message boxes naming the record.
 */
#include "errorrules.h"

#include "data/messages.h"

namespace garo {

bool deleteWithConfirmation(Dataset &dataset)
{
    // Without a current row there is nothing to delete, so no question is asked and nothing is
    // removed.
    if (dataset.currentRow() < 0)
        return false;
    if (!messages().askWarning(QStringLiteral("Usunąć bieżący zapis?")))
        return false;
    return dataset.remove();
}

Dataset::ErrorHandler postErrorRule(const QString &recordName)
{
    return [recordName](Dataset &, const Error &error) {
        const auto *dbError = dynamic_cast<const DbError *>(&error);
        // Only a DbError whose code is -803 gets this box and Abort. Every other error, database
        // or not, returns Fail.
        if (dbError && dbError->code() == -803) {
            messages().errorWithCaption(recordName
                                            + QStringLiteral(" o takim kluczu już istnieje."),
                                        QStringLiteral("Błąd zapisu do bazy danych"));
            return Dataset::ErrorAction::Abort;
        }
        return Dataset::ErrorAction::Fail;
    };
}

Dataset::ErrorHandler deleteErrorRule(const QString &recordName)
{
    // Every delete failure, whatever its error, gets the same in-use box and Abort.
    return [recordName](Dataset &, const Error &) {
        messages().errorWithCaption(QStringLiteral("Nie można usunąć ") + recordName
                                        + QStringLiteral(" ponieważ jest w użyciu"),
                                    QStringLiteral("Błąd usuwania zapisu"));
        return Dataset::ErrorAction::Abort;
    };
}

} // namespace garo
