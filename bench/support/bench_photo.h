// A 4000 x 3000 picture with detail, as a tablet's camera takes it: the
// JPEG encoder has real work and the bytes are a real photo's size.
#pragma once

#include <QImage>

namespace bench {

// `strokes` coloured lines over a leaf-green gradient; more strokes, more detail.
QImage twelveMegapixelPhoto(int strokes);

}  // namespace bench
