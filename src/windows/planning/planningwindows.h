#pragma once

#include "data/config.h"
#include "ui/editdialog.h"
#include "ui/menuentry.h"
#include "ui/registerview.h"
#include "windows/search/filterdialogs.h"
#include "windows/search/listfilter.h"

#include <QSqlDatabase>

namespace garo {

class Binder;
class TdmfKontrahenci;
class TdmfMechanicy;
class TdmfPlanUs;
class TdmfSlowniki;

// "Planowane usługi": the bookings of the coming appointments, filtered to the current month
// when it opens.
class TPlanowaneUslugi : public RegisterView
{
    Q_OBJECT
public:
    explicit TPlanowaneUslugi(const QSqlDatabase &db, const Config &config = Config(),
                              QWidget *parent = nullptr);

    TdmfPlanUs *dmfPlanUs() const { return m_dmf; }
    TdmfKontrahenci *dmfKontrahenci() const { return m_customers; }
    TdmfMechanicy *dmfMechanicy() const { return m_mechanics; }
    TdmfSlowniki *dmfSlowniki() const { return m_dictionaries; }
    // The list's filter criteria (FFilterCriteria), its condition and whether it filters.
    const ListFilter<TPlanUs_DF> &filter() const { return *m_filter; }

    // "&Dodaj ": the new booking is stored at once with its defaults and opened in the
    // booking dialog, which removes it again when it closes without "Zapisz". Afterwards the
    // list stands on it, when the filter lets it through.
    void addBooking();
    // "&Popraw": the current booking in the dialog, never removed by it; on an empty list a
    // new row, stored only by "Zapisz".
    void editBooking();

private:
    TPlanowaneUslugi(TdmfPlanUs *dmf, const QSqlDatabase &db, const Config &config,
                     QWidget *parent);
    // Opens the booking dialog on the current row and then moves back to the booking `key`.
    void openBooking(int key, int newId);

    TdmfPlanUs *m_dmf;
    TdmfSlowniki *m_dictionaries;
    TdmfMechanicy *m_mechanics;
    TdmfKontrahenci *m_customers;
    ListFilter<TPlanUs_DF> *m_filter = nullptr;
};

// "Planowana usługa": the current booking of the register's qryPlanUs, already in Edit or
// Insert state, with its vehicle chosen through the vehicle lookup.
class TPUsluga : public EditDialog
{
    Q_OBJECT
public:
    TPUsluga(TdmfPlanUs *dmf, TdmfKontrahenci *customers, TdmfMechanicy *mechanics,
             TdmfSlowniki *dictionaries, QWidget *parent = nullptr);

    // The booking that "&Dodaj " stored ahead (FNewId; 0 for an edited one) and whether it is
    // to be removed when the dialog closes without a save (FDeleteUnsaved).
    void setNewId(int key) { m_newId = key; }
    void setDeleteUnsaved(bool deleteUnsaved) { m_deleteUnsaved = deleteUnsaved; }
    int newId() const { return m_newId; }
    bool deleteUnsaved() const { return m_deleteUnsaved; }

    // The button beside the plate number: the lookup opens on the booked vehicle; a choice
    // becomes the booking's vehicle and shows with its owner at once; a cancel changes nothing.
    void chooseVehicle();

    void done(int result) override;

private:
    // Before a save of a new booking, or of one moved to another point or time: when it
    // overlaps another booking of its point, asks whether to save it anyway.
    bool confirmTime();

    TdmfPlanUs *m_dmf;
    TdmfKontrahenci *m_customers;
    int m_newId = 0;
    bool m_deleteUnsaved = false;
};

// Shows the booking dialog on the current row of `dmf`'s qryPlanUs modally and returns its
// result. With `deleteUnsaved`, the booking whose key is `newId` is removed from the database
// when the dialog closes without a save; with `newId` 0 nothing is ever removed.
int OpenPlannedService(QWidget *owner, TdmfPlanUs *dmf, TdmfKontrahenci *customers,
                       TdmfMechanicy *mechanics, TdmfSlowniki *dictionaries, int newId,
                       bool deleteUnsaved);

// The main menu's item of the planned services.
QList<MenuEntry> planningMenuEntries();

} // namespace garo
