/*
 * Builds the mechanics register: a read-only grid over the data module's qryMechanicy, with
 * navigation, add, edit, delete, post, cancel, refresh and search actions, and TdlgMechanik as the
 * editor for one mechanic's fields. The public TMechanicy constructor creates a TdmfMechanicy on
 * the given connection and hands it to a private constructor. That constructor passes the module's
 * query to RegisterView, keeps the module for the editor and opens the query. The editor reaches
 * the module again through dmfMechanicy() on the view it is given.
 */
#include "mechanicswindow.h"

#include "modules/dictionaries/dmfmechanicy.h"

#include <QPalette>

namespace garo {

// Only TMechanicy builds its view from this declaration, which is what allows the editor below to
// cast its view to TMechanicy.
static RegisterDecl mechanicsDecl()
{
    // The grid only shows: read-only columns on the tooltip colour, their titles centred.
    const auto shown = [](const QString &title, const QString &field, Qt::Alignment alignment) {
        return GridColumn {.title = title,
                           .field = field,
                           .alignment = alignment,
                           .readOnly = true,
                           .background = QPalette().color(QPalette::ToolTipBase),
                           .titleAlignment = kAlignCentre};
    };
    // The grid shows clc_f_aktywny, while the dialog edits MCH_F_AKTYWNY. MCH_ID is both the key
    // field and the last, right-aligned column. Post and Cancel appear only in the menu, not on
    // the toolbar.
    return {
        .objectName = "Mechanicy",
        .caption = "Mechanicy",
        .clientSize = QSize(649, 426),
        .keyField = "MCH_ID",
        .columns = {shown("Imię", "MCH_IMIE", kAlignLeft),
                    shown("Nazwisko", "MCH_NAZWISKO", kAlignLeft),
                    shown("Aktywny", "clc_f_aktywny", kAlignCentre),
                    shown("Nr sys.", "MCH_ID", kAlignRight)},
        .menuTitle = "&Mechanicy",
        .menuGroup = 10,
        .actions = {
            // "Pierwszy " and "Następny " end in a blank: the register's own hints, kept on
            // purpose.
            {.kind = ActionKind::First, .hint = "Pierwszy "},
            {.kind = ActionKind::Prior, .hint = "Poprzedni"},
            {.kind = ActionKind::Next, .hint = "Następny "},
            {.kind = ActionKind::Last, .hint = "Ostatni"},
            {.kind = ActionKind::Add,
             .name = "actDodajMechanika",
             .hint = "Dodaj nowego mechanika"},
            {.kind = ActionKind::Edit,
             .name = "actPoprawMechanika",
             .hint = "Popraw dane mechanika"},
            {.kind = ActionKind::Delete, .hint = "Usuń mechanika"},
            {.kind = ActionKind::Post, .hint = "Zapisz do bazy danych"},
            {.kind = ActionKind::Cancel, .hint = "Anuluj"},
            {.kind = ActionKind::Refresh, .hint = "Odśwież"},
            {.kind = ActionKind::Search, .hint = "Szukaj wg zadanej frazy"},
        },
        .toolbar = kNavigation
                   + ActionList {"-", "actDodajMechanika", "actPoprawMechanika", ActionKind::Delete,
                                  ActionKind::Refresh, "-", ActionKind::Search},
        .menu = kNavigation
                + ActionList {"-", ActionKind::Search, "-", "actDodajMechanika", "actPoprawMechanika",
                               ActionKind::Delete, ActionKind::Post, ActionKind::Cancel,
                               ActionKind::Refresh},
        .editor =
            [](RegisterView &view) {
                // Every grid column is read-only, so a mechanic's fields are changed in this modal
                // dialog, which works on the view's own data module.
                TdlgMechanik dialog(static_cast<TMechanicy &>(view).dmfMechanicy(), &view);
                dialog.exec();
            },
    };
}

// Delegating lets the one new module serve two purposes: it feeds the RegisterView base, which
// needs its query before any member exists, and it is stored in m_dmf.
TMechanicy::TMechanicy(const QSqlDatabase &db, QWidget *parent)
    : TMechanicy(new TdmfMechanicy(db), parent)
{
}

TMechanicy::TMechanicy(TdmfMechanicy *dmf, QWidget *parent)
    : RegisterView(mechanicsDecl(), dmf->qryMechanicy(), dmf, parent)
    , m_dmf(dmf)
{
    // The query is opened only after RegisterView has been built over it.
    dmf->qryMechanicy()->open();
}

// The dialog binds to qryMechanicy's fields; "Aktywny" is a check box on MCH_F_AKTYWNY.
TdlgMechanik::TdlgMechanik(TdmfMechanicy *dmf, QWidget *parent)
    : EditDialog(dmf->qryMechanicy(),
                 {
                     .objectName = "dlgMechanik",
                     .caption = "Mechanik",
                     .fields = {
                         {.label = "Imię:",
                          .field = "MCH_IMIE",
                          .objectName = "edtImie",
                          .hint = "Imię mechanika"},
                         {.label = "Nazwisko:",
                          .field = "MCH_NAZWISKO",
                          .objectName = "edtNazwisko",
                          .hint = "Nazwisko mechanika"},
                         {.kind = EditField::Check,
                          .label = "Aktywny",
                          .field = "MCH_F_AKTYWNY",
                          .objectName = "chkAktywny",
                          .hint = "Czy mechanikowi można przydzielać zadania"},
                     },
                     .saveCaption = "Zapisz",
                     .cancelCaption = "Anuluj",
                 },
                 parent)
{
}

} // namespace garo
