#pragma once

#include <QString>

#include <ibase.h>

namespace garo {

// The client's text of a failed call of the Firebird client library, one message a line.
QString clientText(const ISC_STATUS *status);

} // namespace garo
