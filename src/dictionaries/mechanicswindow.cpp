/*
 * Declares and builds the mechanics register over TdmfMechanicy's qryMechanicy, plus the dialog
 * that edits one mechanic. mechanicsDecl marks every column read-only on the tooltip colour,
 * declares eleven actions including Search, and installs an editor callback that runs TdlgMechanik
 * modally on the view's data module. TMechanicy's database constructor makes a new TdmfMechanicy;
 * the other constructor hands its dataset to RegisterView and then opens it. TdlgMechanik binds
 * first name, surname and the active flag of that same dataset.
 */
#include "mechanicswindow.h"

#include "dmfmechanicy.h"

#include <QPalette>

namespace garo {

static RegisterDecl mechanicsDecl()
{
    const QColor tooltip = QPalette().color(QPalette::ToolTipBase);
    const Qt::Alignment centred = Qt::AlignCenter;
    RegisterDecl d;
    d.objectName = "Mechanicy";
    d.caption = "Mechanicy";
    d.clientSize = QSize(649, 426);
    d.keyField = "MCH_ID";
    // The "Aktywny" column shows "clc_f_aktywny", while the dialog's check box edits
    // MCH_F_AKTYWNY. The column is centred, unlike the text columns.
    d.columns = {
        {"Imię", "MCH_IMIE", Qt::AlignLeft | Qt::AlignVCenter, true, tooltip, centred},
        {"Nazwisko", "MCH_NAZWISKO", Qt::AlignLeft | Qt::AlignVCenter, true, tooltip, centred},
        {"Aktywny", "clc_f_aktywny", centred, true, tooltip, centred},
        {"Nr sys.", "MCH_ID", Qt::AlignRight | Qt::AlignVCenter, true, tooltip, centred},
    };
    d.menuTitle = "&Mechanicy";
    d.menuGroup = 10;
    // Add and Edit get their own names, actDodajMechanika and actPoprawMechanika, and the toolbar
    // and menu list those names instead of DataSetInsert1 and DataSetEdit1.
    d.actions = {
        {ActionKind::First, {}, {}, "Pierwszy "},
        {ActionKind::Prior, {}, {}, "Poprzedni"},
        {ActionKind::Next, {}, {}, "Następny "},
        {ActionKind::Last, {}, {}, "Ostatni"},
        {ActionKind::Add, "actDodajMechanika", {}, "Dodaj nowego mechanika"},
        {ActionKind::Edit, "actPoprawMechanika", {}, "Popraw dane mechanika"},
        {ActionKind::Delete, {}, {}, "Usuń mechanika"},
        {ActionKind::Post, {}, {}, "Zapisz do bazy danych"},
        {ActionKind::Cancel, {}, {}, "Anuluj"},
        {ActionKind::Refresh, {}, {}, "Odśwież"},
        {ActionKind::Search, {}, {}, "Szukaj wg zadanej frazy"},
    };
    // The toolbar leaves out Post and Cancel, which only the menu offers.
    d.toolbar = kNavigationNames
        + QStringList {
            "-", "actDodajMechanika", "actPoprawMechanika", "DataSetDelete1", "DataSetRefresh1",
            "-", "actSearch"};
    d.menu = kNavigationNames
        + QStringList {"-",
                       "actSearch",
                       "-",
                       "actDodajMechanika",
                       "actPoprawMechanika",
                       "DataSetDelete1",
                       "DataSetPost1",
                       "DataSetCancel1",
                       "DataSetRefresh1"};
    // The static_cast assumes the view is a TMechanicy. That holds because only TMechanicy's
    // constructor uses this declaration. exec() blocks until the dialog is closed.
    d.editor = [](RegisterView &view) {
        TdlgMechanik dialog(static_cast<TMechanicy &>(view).dmfMechanicy(), &view);
        dialog.exec();
    };
    return d;
}

TMechanicy::TMechanicy(const QSqlDatabase &db, QWidget *parent)
    : TMechanicy(new TdmfMechanicy(db), parent)
{
}

TMechanicy::TMechanicy(TdmfMechanicy *dmf, QWidget *parent)
    : RegisterView(mechanicsDecl(), dmf->qryMechanicy(), dmf, parent)
    , m_dmf(dmf)
{
    // Opened only after RegisterView has been built over the dataset.
    dmf->qryMechanicy()->open();
}

// The three fields edit the same qryMechanicy that the register shows. The buttons are labelled
// "Zapisz" and "Anuluj".
TdlgMechanik::TdlgMechanik(TdmfMechanicy *dmf, QWidget *parent)
    : EditDialog(
        dmf->qryMechanicy(), "dlgMechanik", "Mechanik",
        {
            {EditField::Line, "Imię:", "MCH_IMIE", "edtImie", "Imię mechanika"},
            {EditField::Line, "Nazwisko:", "MCH_NAZWISKO", "edtNazwisko", "Nazwisko mechanika"},
            {EditField::Check, "Aktywny", "MCH_F_AKTYWNY", "chkAktywny",
             "Czy mechanikowi można przydzielać zadania"},
        },
        parent, "Zapisz", "Anuluj")
{
}

} // namespace garo
