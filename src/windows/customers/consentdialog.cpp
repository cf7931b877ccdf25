/*
 * Shows a customer's consent history and records new consents. The dialog opens the consents query
 * for that customer in a grid above a form. The save button passes the form's choices to the
 * reminders module, remembers on this workstation who took the consent, and reads the history
 * again. That name is kept in an INI file in the configuration folder: it is read as the form's
 * default and written after each recorded consent.
 */
#include "consentdialog.h"

#include "data/messages.h"
#include "modules/reminders/dmfprzypomnienia.h"
#include "ui/dialogbuttons.h"
#include "ui/registerview.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace garo {

namespace {

// What belongs to this workstation alone and is no secret, beside garo.ini.
QString workstationFile(const Config &config)
{
    // For example, a folder of C:/garo gives C:/garo/garo-stanowisko.ini.
    return config.folder() + QStringLiteral("/garo-stanowisko.ini");
}

const QString kContactNameKey = QStringLiteral("przypomnienia/kto");

} // namespace

// A missing file or key gives an invalid QVariant, whose toString() is empty, so the form starts
// with a blank name.
QString lastContactName(const Config &config)
{
    return QSettings(workstationFile(config), QSettings::IniFormat)
        .value(kContactNameKey)
        .toString();
}

// The name is stored trimmed. QSettings writes its changes at the latest when `settings` is
// destroyed, at the end of this function.
void setLastContactName(const Config &config, const QString &name)
{
    QSettings settings(workstationFile(config), QSettings::IniFormat);
    settings.setValue(kContactNameKey, name.trimmed());
}

// The reminders module is parented to the dialog and lives as long as it does.
TZgody::TZgody(const QSqlDatabase &db, const Config &config, int customer, QWidget *parent)
    : QDialog(parent)
    , m_dmf(new TdmfPrzypomnienia(db, this))
    , m_config(config)
    , m_customer(customer)
{
    setObjectName("Zgody");
    setWindowTitle("Zgody klienta");
    auto *layout = new QVBoxLayout(this);
    Dataset *history = m_dmf->qryZgody();
    // The customer parameter must be set before open(), so the history lists only this customer's
    // consents.
    history->setParam("K_ID", customer);
    history->open();
    m_history
        = new RegisterView({.objectName = "ZgodyHistoria",
                            .caption = "Zgody klienta",
                            .gridName = "grdZgody",
                            .columns = {{.title = "Data", .field = "ZG_DATA", .width = 120},
                                        {.title = "Kanał", .field = "ZG_KANAL", .width = 70},
                                        {.title = "Zgoda", .field = "clc_zgoda", .width = 100},
                                        {.title = "Sposób", .field = "ZG_SPOSOB", .width = 100},
                                        {.title = "Przyjął", .field = "ZG_KTO", .width = 120},
                                        {.title = "Treść", .field = "ZG_TRESC", .width = 300}},
                            .sortOnShow = false},
                           history, nullptr, this);
    // The view must not close qryZgody, because record() refreshes that query after each save.
    m_history->setClosesDataset(false);
    layout->addWidget(m_history);

    auto *form = new QFormLayout;
    layout->addLayout(form);
    // Each box gets a fixed object name. Editable boxes also accept text that is not in their
    // list.
    const auto combo = [this](const char *name, const QStringList &items, bool editable) {
        auto *box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        box->setEditable(editable);
        return box;
    };
    m_channel
        = combo("cmbxKanal", {kChannelEmail, kChannelSms, kChannelPhone, kChannelLetter}, false);
    // For letters, which need no consent, the choice records the objection (GDPR art. 21).
    m_given = combo("cmbxZgoda", {"udzielona (list: bez sprzeciwu)", "wycofana (list: sprzeciw)"},
                    false);
    m_how = combo("cmbxSposob", {"na piśmie", "w warsztacie", "e-mailem", "telefonicznie"}, true);
    // The "who" box starts with no items and shows the name last stored on this workstation.
    m_who = combo("cmbxKto", {}, true);
    m_who->setEditText(lastContactName(config));
    m_wording = new QLineEdit(m_dmf->settings().consentWording, this);
    m_wording->setObjectName("edtTresc");
    m_wording->setMinimumWidth(420);
    // The cursor goes to position 0 so a long wording shows its beginning.
    m_wording->setCursorPosition(0);
    form->addRow("Kanał:", m_channel);
    form->addRow("Zgoda:", m_given);
    form->addRow("Sposób:", m_how);
    form->addRow("Przyjął:", m_who);
    form->addRow("Treść zgody:", m_wording);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = addDialogButton(buttons,
                                        {.caption = "&Zapisz zgodę",
                                         .objectName = "btnZapiszZgode",
                                         .role = QDialogButtonBox::ActionRole});
    addDialogButton(
        buttons,
        {.caption = "Za&mknij", .objectName = "btnZamknij", .role = QDialogButtonBox::RejectRole});
    // record() does not close the dialog, so several consents can be entered one after another.
    connect(save, &QPushButton::clicked, this, [this] { guarded([this] { record(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 480);
}

void TZgody::record()
{
    const QString who = m_who->currentText().trimmed();
    // A blank or whitespace-only name stops the save before anything is written.
    if (who.isEmpty()) {
        messages().error("Podaj, kto przyjął zgodę.");
        return;
    }
    // The channel is stored exactly as it is listed. The manner and the wording are trimmed, and
    // "given" comes only from the index.
    m_dmf->recordConsent({.customer = m_customer,
                          .channel = m_channel->currentText(),
                          .given = m_given->currentIndex() == 0,
                          .who = who,
                          .how = m_how->currentText().trimmed(),
                          .wording = m_wording->text().trimmed()});
    // The name is stored only after recordConsent has returned. If that call throws, the previous
    // default stays.
    setLastContactName(m_config, who);
    // The refresh shows the new consent in the history grid.
    m_dmf->qryZgody()->refresh();
}

} // namespace garo
