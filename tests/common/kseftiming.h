#pragma once

#include "modules/ksef/ksefsender.h"

// The waits of a send against the KSeF stand-in on a loopback port: short, so that a test
// through retries and polls stays quick.
namespace garo::test {

inline const KsefTiming kQuickKsefTiming {.requestTimeoutMs = 3000,
                                          .retries = 2,
                                          .retryDelayMs = 30,
                                          .pollIntervalMs = 20,
                                          .maxPolls = 40,
                                          .maxRetryAfterS = 5};

} // namespace garo::test
