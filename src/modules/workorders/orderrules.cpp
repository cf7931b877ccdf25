/*
 * Builds the user-facing texts of a work order's rules: the first problem of a position entry, the
 * refusals for an order whose invoice has been issued, and the list of order fields named by
 * invoiceCopiedOrderFields(); each function stands alone, with no shared state.
 */
#include "orderrules.h"

namespace garo {

// The checks run in a fixed order (quantity, price, then name), so only the first problem found is
// reported; an empty string means the entry passes.
QString positionEntryProblem(const PositionEntry &entry)
{
    const auto negative = [](const char *label) {
        return QStringLiteral("Pole '%1' nie może mieć wartości ujemnej.")
            .arg(QString::fromUtf8(label));
    };
    if (entry.quantity < 0)
        return negative("Ilość");
    if (entry.price < 0)
        return negative("Cena");
    // The same words as for any empty required field.
    if (entry.name.trimmed().isEmpty())
        return QStringLiteral("Pole '%1' musi mieć wartość.").arg(entry.nameLabel);
    return {};
}

const QStringList &invoiceCopiedOrderFields()
{
    // Built once on the first call and shared by reference afterwards.
    static const QStringList fields {"ZW_P_ID",          "ZW_RABAT_PROCENT", "ZW_FAKT_NR",
                                     "ZW_FAKT_DATA",     "ZW_FORMA_PLATN",   "ZW_PLA_TERMIN",
                                     "ZW_DATA_SPRZEDAZY"};
    return fields;
}

QString lockedByInvoiceMessage(const QString &invoiceNumber, const QString &fieldLabel)
{
    // An empty fieldLabel selects the wording about the order's positions instead of a named
    // field.
    const QString what = fieldLabel.isEmpty()
        ? QStringLiteral("Pozycji zlecenia nie można zmienić")
        : QStringLiteral("Pola '%1' nie można zmienić").arg(fieldLabel);
    return QStringLiteral("%1: do zlecenia wystawiono fakturę nr %2, która przejęła dane"
                          " zlecenia. Zmienić można uwagi i znaczniki zlecenia.")
        .arg(what, invoiceNumber);
}

QString paidByPaymentsMessage(const QString &invoiceNumber)
{
    return QStringLiteral("Pola 'Zapłacono' nie można zmienić: do zlecenia wystawiono fakturę"
                          " nr %1, a jej zapłatę wpisuje się wpłatami (okno faktury, „Dodaj"
                          " wpłatę”).")
        .arg(invoiceNumber);
}

} // namespace garo
