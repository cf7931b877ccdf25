/*
 * Builds the incremental search dialog: a label naming the column, a phrase box with a clear
 * button beside it, and an OK button. prepareSearch must run before the dialog is shown, because
 * it supplies the dataset and the column that search works on. Each change of the phrase calls
 * search, which asks the dataset to locate a row by that column with case-insensitive partial
 * matching. showSearchDialog creates, prepares and runs the dialog modally in one call.
 */
#include "searchdialog.h"

#include "dialogbuttons.h"

#include "data/dataset.h"
#include "data/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace garo {

TSzukajDLG::TSzukajDLG(QWidget *parent)
    : QDialog(parent)
    , m_label(new QLabel(QStringLiteral("Fraza:"), this))
    , m_phrase(new QLineEdit(this))
    , m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("SzukajDLG"));
    // The dialog deletes itself once it is closed, so showSearchDialog keeps no pointer to it and
    // frees nothing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    m_label->setObjectName(QStringLiteral("lblSzukanaFraza"));
    // The label's mnemonic, if the column caption carries one, moves focus into the phrase box.
    m_label->setBuddy(m_phrase);
    m_phrase->setObjectName(QStringLiteral("edtSzukanaFraza"));
    m_phrase->setToolTip(QStringLiteral("Wpisz szukaną frazę"));
    m_phrase->setMinimumWidth(240);
    m_clear->setObjectName(QStringLiteral("btnClear"));
    m_clear->setToolTip(QStringLiteral("Wyczyść pole poszukiwanej frazy"));
    m_clear->setText(QStringLiteral("X"));
    m_clear->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    // The clear button never takes focus, so typing stays in the phrase box; the click handler
    // also puts focus back there.
    m_clear->setFocusPolicy(Qt::NoFocus);
    auto *buttons = new QDialogButtonBox(this);
    m_close = addDialogButton(buttons,
                              {.caption = QStringLiteral("&OK"),
                               .objectName = QStringLiteral("btnZamknij"),
                               .isDefault = true,
                               .hint = QStringLiteral("Zakończ szukanie podanej frazy")});

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 1);
    layout->addWidget(m_clear, 1, 0);
    layout->addWidget(m_phrase, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    // The dialog's size follows the layout's size hint, which matches the fixed-size window hint
    // above.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each keystroke, and also clearing, searches again; an empty phrase is passed on to locate as
    // well.
    connect(m_phrase, &QLineEdit::textChanged, this, &TSzukajDLG::search);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_phrase->clear();
        m_phrase->setFocus();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void TSzukajDLG::prepareSearch(Dataset *dataset, const TrSearchData &search)
{
    m_dataset = dataset;
    m_search = search;
    // The title and label name the searched column; a caption "Nazwa" gives the label "Nazwa:".
    setWindowTitle(QStringLiteral("Wyszukiwanie po kolumnie ") + search.columnCaption);
    m_label->setText(search.columnCaption + QLatin1Char(':'));
}

void TSzukajDLG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the phrase box on every show, so the user can type at once.
    m_phrase->setFocus();
}

void TSzukajDLG::search(const QString &phrase)
{
    // The phrase is ignored without an open dataset or a search column; the QPointer becomes null
    // if the dataset is destroyed while the dialog is open.
    if (!m_dataset || !m_dataset->isOpen() || m_search.columnField.isEmpty())
        return;
    try {
        m_dataset->locate(m_search.columnField, phrase,
                          Dataset::CaseInsensitive | Dataset::PartialKey);
    } catch (...) {
        // An error from locate is reported and swallowed, so typing can go on.
        reportException(std::current_exception());
    }
}

void showSearchDialog(QWidget *owner, Dataset *dataset, const TrSearchData &search)
{
    auto *dialog = new TSzukajDLG(owner);
    dialog->prepareSearch(dataset, search);
    dialog->exec();
}

} // namespace garo
