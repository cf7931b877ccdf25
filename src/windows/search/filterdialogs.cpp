/*
 * Declares the rows of the three filter dialogs: each constructor takes a reference to its
 * dialog's own criteria record and hands setRows a list of FilterRow entries that point into that
 * record. setRows builds the controls in list order, top to bottom, and fills them with the
 * defaults. Later, SetCriteria copies a record over that same member and refills the controls. The
 * pointers taken here therefore stay valid for the dialog's whole life, and later edits change
 * only the values behind them.
 */
#include "filterdialogs.h"

namespace garo {

namespace {

// The %1 is filled with the name of the order state, so both state rows of TZW_DF share one
// tooltip pattern.
const QString kStateHint = QStringLiteral("Wybierz wg stanu zlecenia \"%1\"");

} // namespace

TZW_DF::TZW_DF(QWidget *parent)
    : FilterDialogOf("ZW_DF", "Warunek filtra danych zeleceń warsztatowych", parent)
{
    // A reference to the member record, not a copy, so the addresses put into the rows are the
    // ones CriteriaToControls and ControlsToCriteria later read and write.
    TrFltZW &c = criteria();
    // Row order here is screen order. A state row's three choices map in turn to off, on with 1
    // and on with 0. For example, "&Zakończone" sets zwFZakonczone on with 1, and "&Niezakończone"
    // sets it on with 0.
    setRows({
        {.text = &c.zwNr,
         .caption = "Nr zlecemia war.:",
         .checkName = "chkNrZW",
         .controls = {"edtNrZW"},
         .hints = {"Numer zlecenia warsztatowego"}},
        {.date = &c.zwData,
         .caption = "Data zlecenia od:",
         .checkName = "chkDwData",
         .controls = {"dtpkrDwData0", "dtpkrDwData1"}},
        {.date = &c.zwTermRealiz,
         .caption = "Termin realizacji od:",
         .checkName = "chkTermRealiz",
         .controls = {"dtpkrTermRealiz0", "dtpkrTermRealiz1"}},
        {.text = &c.pNrRej,
         .caption = "Nr rejestracyjny:",
         .checkName = "chkNrRej",
         .controls = {"edtNrRej"},
         .hints = {"Nr rejestracyjny pojazdu"}},
        {.state = &c.zwFZakonczone,
         .caption = "Zlecenie zakończone",
         .controls = {"rdgrpZwZakonczone"},
         .hints = {kStateHint.arg("zakończony")},
         .choices = {"&Wszystkie", "&Zakończone", "&Niezakończone"}},
        {.state = &c.zwFCzekaNaCze,
         .caption = "Czeka na części",
         .controls = {"rdgrpCzekaNaCze"},
         .hints = {kStateHint.arg("czeka na części")},
         .choices = {"Wszystkie", "Czeka na części", "Części są dostępne"}},
    });
}

// The invoice list's filter: two date ranges, the buyer's NIP as text, and four three-way state
// rows.
TFV_DF::TFV_DF(QWidget *parent)
    : FilterDialogOf("FV_DF", "Warunek filtra danych faktur", parent)
{
    // As in TZW_DF, the rows must point into the dialog's own record so the values read back by
    // "&Wybierz" land in what GetCriteria returns.
    TrFltFV &c = criteria();
    // The state rows have no check box or checkName; their "Wszystkie" button is what leaves the
    // criterion off.
    setRows({
        {.date = &c.fvData,
         .caption = "Data faktury od:",
         .checkName = "chkFvData",
         .controls = {"dtpkrFvData0", "dtpkrFvData1"}},
        {.text = &c.fvNabNip,
         .caption = "NIP:",
         .checkName = "chkNIP",
         .controls = {"edtNIP"},
         .hints = {"NIP nabywcy"}},
        {.date = &c.fvDataPlatn,
         .caption = "Data płatności:",
         .checkName = "chkDataPlatn",
         .controls = {"dtpkrDataPlatn0", "dtpkrDataPlatn1"}},
        {.state = &c.kfPrzyjeta,
         .caption = "Przyjęta przez KSeF",
         .controls = {"rdgrpKsef"},
         .hints = {"Faktury przyjęte przez KSeF albo jeszcze nieprzyjęte"},
         .choices = {"&Wszystkie", "&Przyjęte", "&Nieprzyjęte"}},
        {.state = &c.fvKorekta,
         .caption = "Rodzaj faktury",
         .controls = {"rdgrpRodzaj"},
         .hints = {"Faktury korygujące albo faktury VAT"},
         .choices = {"W&szystkie", "&Korygujące", "Faktury &VAT"}},
        {.state = &c.fvNierozliczona,
         .caption = "Rozliczenie",
         .controls = {"rdgrpRozliczenie"},
         .hints = {"Faktury, do których zostało coś do zapłaty lub zwrotu, albo rozliczone"},
         .choices = {"Wsz&ystkie", "&Nierozliczone", "&Rozliczone"}},
        {.state = &c.fvPoTerminie,
         .caption = "Termin płatności",
         .controls = {"rdgrpPoTerminie"},
         .hints = {"Faktury niezapłacone po terminie płatności albo pozostałe"},
         .choices = {"Wszys&tkie", "Po &terminie", "&W terminie"}},
    });
}

// The planned-services list's filter. Only its first row has a preset button.
TPlanUs_DF::TPlanUs_DF(QWidget *parent)
    : FilterDialogOf("PlanUs_DF", "Warunek filtra danych planowanych usług", parent)
{
    // Same rule as the other dialogs: every pointer below must target this member record.
    TrFltPlanUs &c = criteria();
    // The two date rows give one hint per picker, start then end, matching the order of their
    // controls.
    setRows({
        {.date = &c.puData,
         .caption = "Data usługi od:",
         .checkName = "chkPuData",
         .controls = {"dtpkrPuData0", "dtpkrPuData1"},
         .hints = {"Data początkowa planowanej usługi ", "Data końcowa planowanej usługi"},
         .presetCaption = "Następne 30 dni",
         .presetName = "btnNext30Days",
         .preset =
             [](const QDate &today) {
                 // The preset button sets both pickers to the range nextDays returns for the date
                 // the button is pressed on, and ticks the row.
                 return nextDays(today, 30);
             }},
        {.text = &c.pusNazwa,
         .caption = "Punkt obsługowy:",
         .checkName = "chkPktObs",
         .controls = {"edtPktObs"},
         .hints = {"Punkt obsługowy"}},
        {.text = &c.mchNazwisko,
         .caption = "Nazwisko mechanika:",
         .checkName = "chkMchNazwisko",
         .controls = {"edtMchNazwisko"},
         .hints = {"Nazwisko mechanika przewidzianego do wykonania usługi"}},
        {.text = &c.pNrRej,
         .caption = "Nr rejestracyjny:",
         .checkName = "chkNrRej",
         .controls = {"edtNrRej"},
         .hints = {"Numer rejestracyjny pojazdu"}},
        {.date = &c.puDataRejestr,
         .caption = "Data rejestr. od:",
         .checkName = "chkRejData",
         .controls = {"dtpkrRejData0", "dtpkrRejData1"},
         .hints = {"Data początkowa rejestracji usługi ", "Data końcowa rejestracji usługi"}},
    });
}

} // namespace garo
