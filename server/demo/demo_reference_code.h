#pragma once

#include <QString>

// The reference code the client gives a record number (docs/reference-codes.md),
// so that the demo's records carry the codes a scout would see on a new one.
QString demoReferenceCode(int number);
