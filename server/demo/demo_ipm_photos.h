#pragma once

#include "demo/demo_context.h"

#include <QByteArray>

struct DemoIpmPhoto {
    QByteArray photo;      // JPEG
    QByteArray thumbnail;  // JPEG, within 512 x 512
};

// A leaf with pests or a sticky card with trapped insects, in colours and
// places drawn from the seed.
DemoIpmPhoto ipmPhoto(DemoRandom& random, bool stickyCard);
