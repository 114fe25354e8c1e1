#pragma once

// A loopback port that was free a moment ago and has no listener now: a
// connection to it is refused.
int closedLoopbackPort();
