/*
 * Sends the invoice under the current qryFV row to its buyer. The recipient is looked up by the
 * invoice key, and the invoice is printed to a PDF in a folder under the system temp location. The
 * PDF is read back and attached to a message signed with the workshop's name, then sent through
 * sendWithProgress.
 */
#include "invoicewindows.h"

#include "data/errors.h"
#include "data/messages.h"
#include "modules/mail/smtp.h"
#include "modules/workorders/dmfzw.h"
#include "reports/invoiceprint.h"
#include "windows/mail/mailwindows.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace garo {

QString sentInvoicePdfPath(const QString &fileName)
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                      + QStringLiteral("/garo-faktury"));
    // mkpath creates the garo-faktury folder on first use and does nothing when the folder already
    // exists.
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(fileName);
}

// An invoice belongs to the contract: it goes without a consent to commercial e-mail.
void TFaktura::sendByEmail()
{
    guarded([this] {
        const QVariant key = m_dmf->qryFV()->value("FV_ID");
        // With no current invoice row, no mail is sent and no message is shown.
        if (key.isNull())
            return;
        const QSqlDatabase db = m_dmf->database();
        const InvoiceRecipient to = invoiceRecipient(db, key.toInt());
        // An empty address and a malformed one get different messages; both stop before any PDF is
        // written.
        if (!isMailAddress(to.email)) {
            messages().error(
                to.email.isEmpty()
                    ? QStringLiteral("Nabywca nie ma adresu e-mail w kartotece"
                                     " kontrahentów.")
                    : QStringLiteral("„%1” nie jest poprawnym adresem e-mail.").arg(to.email));
            return;
        }
        const QString fileName = invoiceMailFileName(to.number);
        const QString path = sentInvoicePdfPath(fileName);
        // The PDF is written to disk, then read back whole for the attachment. A file that cannot
        // be opened throws Error rather than being sent.
        writeInvoicePdf(db, key.toInt(), path);
        QFile pdf(path);
        if (!pdf.open(QIODevice::ReadOnly))
            throw Error(
                QStringLiteral("Nie można odczytać pliku %1.").arg(QDir::toNativeSeparators(path)));
        const WorkshopContact workshop = workshopContact(db, m_dmf->config().userRecordKey());
        // The last argument tags the send with the kind "faktura", the customer and the invoice
        // key.
        sendWithProgress(
            this, db, m_dmf->config(),
            {.to = {{.name = to.name, .address = to.email}},
             .subject = QStringLiteral("Faktura %1").arg(to.number),
             .body = QStringLiteral("Dzień dobry,\n\nw załączeniu przesyłamy fakturę %1.\n\n"
                                    "Z poważaniem\n%2")
                         .arg(to.number, workshop.name),
             .attachments
             = {{.fileName = fileName, .contentType = "application/pdf", .data = pdf.readAll()}}},
            {.kind = QStringLiteral("faktura"), .customer = to.customer, .invoice = key});
    });
}

} // namespace garo
