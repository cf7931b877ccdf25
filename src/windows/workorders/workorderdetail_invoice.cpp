/*
 * Ties the order window's invoice controls and commands to the order's clc_jest_faktura flag.
 * updateInvoiceControls locks or unlocks the fields an invoice copies and relabels the invoice
 * command. generateInvoiceNumber and invoice first commit pending edits through m_order and then
 * read the same flag to decide what to do. invoice runs the checks, fills in a blank number,
 * creates the invoice, re-reads the order row, sends the new invoice and shows it.
 */
#include "workorderdetail.h"

#include "data/dataset.h"
#include "data/messages.h"
#include "modules/invoicing/invoicecreation.h"
#include "modules/workorders/dmfzw.h"
#include "ui/binder.h"
#include "ui/editdialog.h"
#include "ui/fieldrows.h"
#include "ui/registerview.h"
#include "windows/invoicing/invoicewindows.h"
#include "windows/invoicing/ksefsending.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace garo {

namespace {

const QString kInvoiceErrorCaption = QStringLiteral("Błąd tworzenie faktury");

} // namespace

// Runs whenever the order row or its state changes. The position views re-evaluate their add, edit
// and delete actions here, and those actions are enabled only while the flag is false.
void TZWszczeg::updateInvoiceControls()
{
    const Dataset &zw = *m_dmf->qryZW();
    const bool invoiced = zw.value("clc_jest_faktura").toBool();
    setShownOnly(m_order, m_invoiceNumber, invoiced);
    // What the invoice copied stays as it states it (the data module refuses it too).
    m_invoiceDate->setEnabled(!invoiced);
    m_saleDate->setEnabled(!invoiced);
    m_dueDate->setEnabled(!invoiced);
    m_order->setReadOnly(m_paymentForm, invoiced);
    // The invoice's payments say whether it is paid (the data module refuses it too).
    for (const char *paid : {"chkZaplacono", "dtpkrDataZaplaty"})
        m_order->setReadOnly(findChild<QWidget *>(paid), invoiced);
    setShownOnly(m_order, findChild<QLineEdit *>("edtRabat"), invoiced);
    findChild<QWidget *>("btnPojazd")->setEnabled(!invoiced);
    // A view may still be null here, because makeWorkPart creates both of them.
    for (RegisterView *positions : {m_services, m_parts}) {
        if (positions)
            positions->updateActions();
    }
    auto *actFaktura = findChild<QAction *>("actFaktura");
    actFaktura->setText(invoiced ? "Przegląd faktury" : "Tworzenie faktury");
    actFaktura->setToolTip(invoiced ? "Przeglądaj fakturę utworzoną do tego zlecenia"
                                    : "Utwórz fakturę do tego zlecenia");
    // The button triggers actFaktura, so it mirrors that action's caption and hint.
    m_invoiceButton->setText(actFaktura->text());
    m_invoiceButton->setToolTip(actFaktura->toolTip());
}

void TZWszczeg::generateInvoiceNumber()
{
    // A number typed and not yet handed to the order counts as the order's number.
    if (!m_order->commit())
        return;
    const Dataset &zw = *m_dmf->qryZW();
    // The invoice keeps the number it was made with: another one would only be lost.
    if (zw.value("clc_jest_faktura").toBool()) {
        messages().inform(QStringLiteral("Do zlecenia wystawiono już fakturę nr %1; nowego numeru"
                                         " nie pobrano.")
                              .arg(zw.text("FV_NR").trimmed()));
        return;
    }
    // Replacing a number already typed on the order needs confirmation. Declining keeps the old
    // number and fetches nothing.
    if (!zw.text("ZW_FAKT_NR").trimmed().isEmpty()
        && !messages().ask(QStringLiteral("Pole Nr faktury nie jest puste. \n"
                                          "Czy zastąpić obecny numer faktury nowym? Numer %1"
                                          " pozostanie niewykorzystany.")
                               .arg(zw.text("ZW_FAKT_NR").trimmed())))
        return;
    m_dmf->GenerateInvoiceNumber();
}

// Checks run in order and only the first failure is reported: a missing order id, then a buyer
// problem, then an order with zero positions. An empty text from invoiceBuyerProblem means the
// buyer has no problem.
bool TZWszczeg::checkInvoicePreconditions()
{
    const Dataset &zw = *m_dmf->qryZW();
    const Dataset &customer = *m_dmf->qryKontrah();
    QString reason;
    if (zw.isNull("ZW_ID"))
        reason = "identyfikator zlecenia jest pusty.";
    else if (!invoiceBuyerProblem(customer).isEmpty())
        reason = invoiceBuyerProblem(customer);
    else if (CountPositions(*m_dmf, zw.value("ZW_ID").toInt()) == 0)
        reason = "zlecenie nie posiada pozycji.";
    if (reason.isEmpty())
        return true;
    messages().errorWithCaption(kCannotInvoice + reason, kInvoiceErrorCaption);
    return false;
}

void TZWszczeg::invoice()
{
    if (!m_order->commit())
        return;
    Dataset &zw = *m_dmf->qryZW();
    if (zw.value("clc_jest_faktura").toBool()) {
        ShowInvoice(this, m_dmf);
        return;
    }
    if (!checkInvoicePreconditions())
        return;
    // An order with an invoice is never deleted on closing.
    m_deleteUnsaved = false;
    // A number already on the order is kept; only a blank one is fetched.
    if (zw.text("ZW_FAKT_NR").trimmed().isEmpty())
        m_dmf->GenerateInvoiceNumber();
    CreateInvoice(*m_dmf, zw.value("ZW_ID").toInt());
    // Re-reads the order and returns to the same ZW_ID, so the flag and invoice data are current
    // before FV_ID is read for sending.
    refreshAndRelocate(zw, "ZW_ID");
    messages().inform("Faktura do tego zlecenia została utworzona.");
    sendIssuedInvoiceToKsef(this, m_dmf->database(), m_dmf->config(),
                            m_dmf->qryFV()->value("FV_ID").toInt());
    ShowInvoice(this, m_dmf);
}

} // namespace garo
