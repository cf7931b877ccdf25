/*
 * FilterDialog lays out filter rows in a grid, one row per FilterRow declaration, each pointing to
 * a date-range, text or tri-state integer criterion. setRows builds the controls, the buttons and
 * the defaults, then CriteriaToControls copies the criteria into the controls. "Wybierz" copies
 * them back with ControlsToCriteria and accepts, and "Ustaw domyślnie" resets them. While
 * m_filling is set, changes to pickers and edits are not allowed to tick their row's check box.
 */
#include "filterdialog.h"

#include "ui/dialogbuttons.h"
#include "ui/editdialog.h"
#include "ui/fieldrows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace garo {

namespace {

// The columns of a row: the check box, the start picker or the edit, "do:", the end picker,
// a date range's preset button.
enum Column { CheckColumn, FromColumn, ToLabelColumn, ToColumn, PresetColumn, ColumnCount };

// Out-of-range indexes give an empty string, so a declaration may list fewer control names or
// hints than the row has controls.
QString entry(const QStringList &list, int index)
{
    return index < list.size() ? list.at(index) : QString();
}

} // namespace

FilterDialog::FilterDialog(const QString &objectName, const QString &caption, QWidget *parent)
    : QDialog(parent, kModalWindowFlags | Qt::MSWindowsFixedSizeDialogHint)
    , m_grid(new QGridLayout)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    // A fixed border: the dialog keeps the size its rows need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(m_grid);
    m_grid->setColumnMinimumWidth(FromColumn, 110);
    m_grid->setColumnMinimumWidth(ToColumn, 110);
}

// A declaration with no date, text or state criterion is skipped and gets no grid row.
void FilterDialog::setRows(const QList<FilterRow> &rows)
{
    for (const FilterRow &decl : rows) {
        Row row {.decl = decl};
        if (decl.date)
            addDateRow(row);
        else if (decl.text)
            addTextRow(row);
        else if (decl.state)
            addStateRow(row);
        else
            continue;
        // Appended only after its controls are added: each add* uses m_rows.size() as the grid
        // row, and that is the row's index once it is appended.
        m_rows.append(row);
    }
    // Added after the rows so the buttons sit below the grid.
    addButtons();
    // Shown without SetCriteria, the dialog offers the defaults.
    setDefaults();
    CriteriaToControls();
}

QCheckBox *FilterDialog::addCheck(const FilterRow &decl)
{
    auto *check = new QCheckBox(decl.caption, this);
    check->setObjectName(decl.checkName);
    check->setToolTip(QStringLiteral("Aktywuj/dezaktywuj warunek filtra"));
    m_grid->addWidget(check, m_rows.size(), CheckColumn);
    return check;
}

QDateEdit *FilterDialog::addPicker(const Row &row, int index, int column)
{
    QDateEdit *picker = datePicker(this, entry(row.decl.controls, index), {});
    picker->setToolTip(entry(row.decl.hints, index));
    m_grid->addWidget(picker, m_rows.size(), column);
    // The check box is captured by value; addDateRow sets row.check before adding either picker,
    // so the capture is not null.
    connect(picker, &QDateEdit::dateChanged, this, [this, check = row.check] {
        if (!m_filling)
            check->setChecked(true);
    });
    return picker;
}

void FilterDialog::addDateRow(Row &row)
{
    row.check = addCheck(row.decl);
    row.from = addPicker(row, 0, FromColumn);
    auto *to = new QLabel(QStringLiteral("do:"), this);
    m_grid->addWidget(to, m_rows.size(), ToLabelColumn, Qt::AlignRight);
    row.to = addPicker(row, 1, ToColumn);
    to->setBuddy(row.to);
    if (!row.decl.preset)
        return;
    auto *preset = new QPushButton(row.decl.presetCaption, this);
    preset->setObjectName(row.decl.presetName);
    preset->setAutoDefault(false);
    m_grid->addWidget(preset, m_rows.size(), PresetColumn);
    connect(preset, &QPushButton::clicked, this,
            [preset = row.decl.preset, check = row.check, from = row.from, to = row.to] {
                // The check is ticked explicitly because dateChanged is not emitted when the
                // preset gives the dates already shown.
                const TrFltDate range = preset(QDate::currentDate());
                from->setDate(range.dateFrom);
                to->setDate(range.dateTo);
                check->setChecked(true);
            });
}

void FilterDialog::addTextRow(Row &row)
{
    row.check = addCheck(row.decl);
    row.edit = new QLineEdit(this);
    row.edit->setObjectName(entry(row.decl.controls, 0));
    row.edit->setToolTip(entry(row.decl.hints, 0));
    // The edit spans ColumnCount - FromColumn = 4 columns, from the picker column to the preset
    // column.
    m_grid->addWidget(row.edit, m_rows.size(), FromColumn, 1, ColumnCount - FromColumn);
    connect(row.edit, &QLineEdit::textChanged, this, [this, check = row.check](const QString &t) {
        if (!m_filling)
            check->setChecked(!t.isEmpty());
    });
}

// A state row has no check box: button ids are the choice indexes, and index 0 means the criterion
// is not set.
void FilterDialog::addStateRow(Row &row)
{
    auto *box = new QGroupBox(row.decl.caption, this);
    box->setObjectName(entry(row.decl.controls, 0));
    box->setToolTip(entry(row.decl.hints, 0));
    auto *buttons = new QHBoxLayout(box);
    row.group = new QButtonGroup(box);
    for (int i = 0; i < row.decl.choices.size(); ++i) {
        auto *button = new QRadioButton(row.decl.choices.at(i), box);
        button->setObjectName(box->objectName() + QString::number(i));
        buttons->addWidget(button);
        row.group->addButton(button, i);
    }
    // Spans all five columns.
    m_grid->addWidget(box, m_rows.size(), CheckColumn, 1, ColumnCount);
}

void FilterDialog::addButtons()
{
    auto *box = new QDialogButtonBox(this);
    QPushButton *defaults
        = addDialogButton(box,
                          {.caption = QStringLiteral("Ustaw domyślnie"),
                           .objectName = QStringLiteral("btnSetDefaults"),
                           .role = QDialogButtonBox::ResetRole,
                           .hint = QStringLiteral("Ustaw domyślne wartości filtra")});
    QPushButton *select = addDialogButton(box,
                                          {.caption = QStringLiteral("&Wybierz"),
                                           .objectName = QStringLiteral("btnSelectAndClose"),
                                           .role = QDialogButtonBox::AcceptRole,
                                           .isDefault = true,
                                           .hint = QStringLiteral("Zapisz warunek filtr danych ")});
    QPushButton *cancel
        = addDialogButton(box,
                          {.caption = QStringLiteral("&Anuluj"),
                           .objectName = QStringLiteral("btnCancelAndClose"),
                           .role = QDialogButtonBox::RejectRole,
                           .hint = QStringLiteral("Zrezygnuj z zapisu filtra danych")});
    layout()->addWidget(box);
    connect(defaults, &QPushButton::clicked, this, [this] {
        setDefaults();
        CriteriaToControls();
    });
    connect(select, &QPushButton::clicked, this, [this] {
        ControlsToCriteria();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FilterDialog::CriteriaToControls()
{
    // Set for the whole fill so programmatic setDate and setText do not re-tick rows whose
    // criterion is not set.
    m_filling = true;
    for (const Row &row : std::as_const(m_rows)) {
        if (const TrFltDate *date = row.decl.date) {
            row.from->setDate(date->dateFrom);
            row.to->setDate(date->dateTo);
            row.check->setChecked(date->isSet);
        } else if (const TrFltString *text = row.decl.text) {
            row.edit->setText(text->fltText);
            row.check->setChecked(text->isSet);
        } else if (const TrFltInt *state = row.decl.state) {
            // Not set maps to button 0, value 1 to button 1, any other value to button 2.
            const int index = !state->isSet ? 0 : state->fltValue == 1 ? 1 : 2;
            // With fewer choices than the index, no button is checked.
            if (QAbstractButton *button = row.group->button(index))
                button->setChecked(true);
        }
    }
    m_filling = false;
}

void FilterDialog::ControlsToCriteria()
{
    for (const Row &row : std::as_const(m_rows)) {
        if (row.decl.date) {
            setDateRange(row.check->isChecked(), *row.decl.date, row.from->date(), row.to->date());
        } else if (row.decl.text) {
            setText(row.check->isChecked(), row.edit->text().trimmed(), *row.decl.text);
        } else if (row.decl.state) {
            // checkedId is -1 when no button is checked, which, like button 0, leaves the
            // criterion unset; button 2 sets it with value 0.
            const int index = row.group->checkedId();
            setInt(index > 0, index == 1 ? 1 : 0, *row.decl.state);
        }
    }
}

} // namespace garo
