#pragma once

#include "filterdialog.h"

namespace garo {

// "Warunek filtra danych zeleceń warsztatowych": the work-order list's filter.
class TZW_DF : public FilterDialogOf<TrFltZW>
{
    Q_OBJECT
public:
    explicit TZW_DF(QWidget *parent = nullptr);
};

// "Warunek filtra danych faktur": the invoice list's filter.
class TFV_DF : public FilterDialogOf<TrFltFV>
{
    Q_OBJECT
public:
    explicit TFV_DF(QWidget *parent = nullptr);
};

// "Warunek filtra danych planowanych usług": the planned-services list's filter.
class TPlanUs_DF : public FilterDialogOf<TrFltPlanUs>
{
    Q_OBJECT
public:
    explicit TPlanUs_DF(QWidget *parent = nullptr);
};

} // namespace garo
