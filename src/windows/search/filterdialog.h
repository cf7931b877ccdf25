#pragma once

#include "modules/search/criteria.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;

namespace garo {

// The rules of one criteria set, by its type: its defaults, its condition text and whether
// any of its criteria is on.
template<typename Criteria> struct CriteriaRules;

template<> struct CriteriaRules<TrFltZW>
{
    static void defaults(TrFltZW &c, const QDate &today) { defaultsZW(c, today); }
    static QString condition(const TrFltZW &c) { return conditionZW(c); }
    static bool anySet(const TrFltZW &c) { return anySetZW(c); }
};

template<> struct CriteriaRules<TrFltFV>
{
    static void defaults(TrFltFV &c, const QDate &today) { defaultsFV(c, today); }
    static QString condition(const TrFltFV &c) { return conditionFV(c); }
    static bool anySet(const TrFltFV &c) { return anySetFV(c); }
};

template<> struct CriteriaRules<TrFltPlanUs>
{
    static void defaults(TrFltPlanUs &c, const QDate &today) { defaultsPlanUs(c, today); }
    static QString condition(const TrFltPlanUs &c) { return conditionPlanUs(c); }
    static bool anySet(const TrFltPlanUs &c) { return anySetPlanUs(c); }
};

// One row of a filter dialog, on one criterion of the dialog's own record; exactly one of the
// three criterion pointers is given, and it says what the row holds:
// - a date range: a check box, a picker for the start, "do:" and a picker for the end;
// - a text: a check box and a one-line edit;
// - a state: a group of three radio buttons, off, on with 1, on with 0.
struct FilterRow
{
    TrFltDate *date = nullptr;
    TrFltString *text = nullptr;
    TrFltInt *state = nullptr;
    QString caption = {}; // the check box's text; a state group's title
    QString checkName = {}; // the check box (date range and text rows)
    QStringList controls = {}; // object names: the edit, the two pickers, or the group
    QStringList hints = {}; // tooltips of those controls, in the same order
    QStringList choices = {}; // a state group's three buttons
    // A date range row's button after its end picker, which sets both dates to the range
    // `preset` gives for today and ticks the row; no button without `preset`.
    QString presetCaption = {};
    QString presetName = {};
    std::function<TrFltDate(const QDate &today)> preset = {};
};

// The design the filter dialogs share: the rows of their criteria and, at the bottom,
// "Ustaw domyślnie", "&Wybierz" and "&Anuluj". A picker changed ticks its row; an edit ticks
// its row when it holds text and unticks it when emptied. Only "&Wybierz" reads the controls
// back (texts trimmed) and closes with Accepted; "&Anuluj" and the close box read nothing.
class FilterDialog : public QDialog
{
    Q_OBJECT

protected:
    FilterDialog(const QString &objectName, const QString &caption, QWidget *parent);

    // The rows, top to bottom, then the buttons; the controls show the defaults. Called once,
    // by the dialog's constructor.
    void setRows(const QList<FilterRow> &rows);

    void CriteriaToControls();
    void ControlsToCriteria();
    // Sets the dialog's own record to the defaults of its set.
    virtual void setDefaults() = 0;

private:
    struct Row
    {
        FilterRow decl;
        QCheckBox *check = nullptr;
        QLineEdit *edit = nullptr;
        QDateEdit *from = nullptr;
        QDateEdit *to = nullptr;
        QButtonGroup *group = nullptr;
    };
    void addDateRow(Row &row);
    void addTextRow(Row &row);
    void addStateRow(Row &row);
    QCheckBox *addCheck(const FilterRow &decl);
    QDateEdit *addPicker(const Row &row, int index, int column);
    void addButtons();

    QGridLayout *m_grid;
    QList<Row> m_rows;
    bool m_filling = false; // the controls are being filled from the criteria
};

// A filter dialog on one criteria set. Its list window gives it a copy of its criteria
// (SetCriteria) before showing it and, after "&Wybierz", takes back the criteria, their
// condition text and whether any criterion is on.
template<typename CriteriaSet> class FilterDialogOf : public FilterDialog
{
public:
    using Criteria = CriteriaSet;
    using Rules = CriteriaRules<Criteria>;

    void SetCriteria(const Criteria &criteria)
    {
        m_criteria = criteria;
        CriteriaToControls();
    }
    Criteria GetCriteria() const { return m_criteria; }
    QString GetCondition() const { return Rules::condition(m_criteria); }
    bool IsAnySet() const { return Rules::anySet(m_criteria); }

protected:
    using FilterDialog::FilterDialog;
    // The dialog's own record, on which its rows are declared.
    Criteria &criteria() { return m_criteria; }
    void setDefaults() override { Rules::defaults(m_criteria, QDate::currentDate()); }

private:
    Criteria m_criteria;
};

} // namespace garo
