#pragma once

#include <QDialog>

#include <functional>

namespace garo {

class Binder;
class RegisterView;
class TdmfKontrahenci;

// "Przegląd informacji o pojeździe": the current vehicle of the register's qryPojazdy and
// its service history, with the printed history one click away.
class TViewCarInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TViewCarInfo(TdmfKontrahenci *dmf, QWidget *parent = nullptr);

    RegisterView *historyView() const { return m_history; }
    Binder *vehicleBinder() const { return m_binder; }

    // "Drukuj": reads the shown vehicle into qryPrtPojazd and its history into qryPrtCzynObs,
    // hands both to the printer and closes them again.
    void print();

    // What prints the history: given the window and the module with qryPrtPojazd and
    // qryPrtCzynObs open on the vehicle. By default the print preview of the history.
    using Printer = std::function<void(QWidget *window, TdmfKontrahenci &dmf)>;
    static void setPrinter(Printer printer);

private:
    TdmfKontrahenci *m_dmf;
    Binder *m_binder;
    RegisterView *m_history;
};

} // namespace garo
