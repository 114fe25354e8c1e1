#pragma once

#include "demo/demo_context.h"

#include <QByteArray>

// A small PNG portrait placeholder in colours drawn from the seed.
QByteArray workerPhoto(DemoRandom& random);
