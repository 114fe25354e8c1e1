/*
 * Draws a placeholder portrait, a darker head and shoulders on a pale ground, and returns it as
 * PNG.
 */
#include "demo/demo_photo.h"

#include "demo/demo_picture.h"

QByteArray workerPhoto(DemoRandom& random) {
    using Colour = DemoPicture::Colour;
    DemoPicture picture(96, 96, Colour::fromHsv(random.between(0, 359), 60, 230));
    const Colour figure = Colour::fromHsv(random.between(0, 359), 120, 120);
    picture.fillEllipse(30, 14, 36, 40, figure);
    // This ellipse reaches down to 120 and is cut off at the picture's edge.
    picture.fillEllipse(12, 60, 72, 60, figure);
    return picture.png();
}
