#include "errorrules.h"

#include "messages.h"

#include <QRegularExpression>

namespace garo {

bool deleteWithConfirmation(Dataset &dataset)
{
    if (dataset.currentRow() < 0)
        return false;
    if (!messages().askWarning(QStringLiteral("Usunąć bieżący zapis?")))
        return false;
    return dataset.remove();
}

QString duplicateKeyMessage(Dataset &dataset, const QString &recordName, const DbError &error)
{
    QString text = recordName + QStringLiteral(" o takim kluczu już istnieje.");
    QStringList fields;
    try {
        fields = duplicateKeyFields(dataset, error);
    } catch (const Error &) {
        // The key could not be looked up: the message says what it always said.
    }
    // The clashing record need not be one the user sees (a service activity taking a part's
    // code): the field and its value say where to look.
    if (fields.size() == 1) {
        text
            += QStringLiteral("\nInny zapis ma już taką samą wartość w polu „%1”: %2.")
                   .arg(dataset.field(fields.first()).label(), dataset.displayText(fields.first()));
    } else if (!fields.isEmpty()) {
        QStringList labels;
        for (const QString &field : std::as_const(fields))
            labels << QStringLiteral("„%1”").arg(dataset.field(field).label());
        text += QStringLiteral("\nInny zapis ma już takie same wartości w polach %1.")
                    .arg(labels.join(QStringLiteral(", ")));
    }
    return text;
}

Dataset::ErrorHandler postErrorRule(const QString &recordName)
{
    return [recordName](Dataset &dataset, const Error &error) {
        const auto *dbError = dynamic_cast<const DbError *>(&error);
        if (dbError && dbError->code() == -803) {
            messages().errorWithCaption(duplicateKeyMessage(dataset, recordName, *dbError),
                                        QStringLiteral("Błąd zapisu do bazy danych"));
            return Dataset::ErrorAction::Abort;
        }
        return Dataset::ErrorAction::Fail;
    };
}

QString databaseExceptionMessage(const QString &errorText)
{
    // The engine's parts, joined by " - " (or by line breaks and dashes): "exception N", the
    // exception's name, its message, then where it was raised ("At trigger ...").
    static const QRegularExpression pattern(
        QStringLiteral("exception \\d+\\s*-?\\s*\\w+\\s*-\\s*(.*?)\\s*(?:-\\s*At \\w+ '.*)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(errorText);
    return match.hasMatch() ? match.captured(1).simplified() : QString();
}

Dataset::ErrorHandler deleteErrorRule(const QString &recordName, const QStringList &exceptionsTold)
{
    return [recordName, exceptionsTold](Dataset &, const Error &error) {
        // A trigger that refuses the delete with one of the named exceptions says why itself.
        QString refusal;
        for (const QString &name : exceptionsTold) {
            if (error.text().contains(name, Qt::CaseInsensitive))
                refusal = databaseExceptionMessage(error.text());
        }
        messages().errorWithCaption(refusal.isEmpty() ? QStringLiteral("Nie można usunąć ")
                                            + recordName + QStringLiteral(" ponieważ jest w użyciu")
                                                      : refusal,
                                    QStringLiteral("Błąd usuwania zapisu"));
        return Dataset::ErrorAction::Abort;
    };
}

} // namespace garo
