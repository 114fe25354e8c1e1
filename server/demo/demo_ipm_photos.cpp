/*
 * Draws the demo's IPM photos from random numbers, either a spotted leaf or a yellow sticky card
 * with insects, and returns each as a full-size JPEG and a halved one.
 */
#include "demo/demo_ipm_photos.h"

#include "demo/demo_picture.h"

namespace {

using Colour = DemoPicture::Colour;

void drawLeaf(DemoPicture& picture, DemoRandom& random) {
    picture.fillRect(0, 0, picture.width(), picture.height(), Colour::fromHsv(random.between(90, 130), 90, 70));
    picture.fillEllipse(120, 60, picture.width() - 240, picture.height() - 120,
                        Colour::fromHsv(random.between(85, 115), 170, 170));
    const Colour spot = Colour::fromHsv(50, 200, 220);
    // The ranges keep the spots inside the leaf, whose ellipse spans 120 to 904 across and 60 to
    // 708 down. x and y are drawn in separate statements, which fixes their order for a given
    // seed.
    for (int spots = random.between(8, 30); spots > 0; --spots) {
        const int x = random.between(250, 770);
        const int y = random.between(180, 590);
        picture.fillEllipse(x - 11, y - 8, 22, 16, spot);
    }
}

void drawCard(DemoPicture& picture, DemoRandom& random) {
    picture.fillRect(0, 0, picture.width(), picture.height(), {60, 60, 55});
    // On a 1024 by 768 picture the card is 664 by 608 pixels.
    const int left = 180, top = 80, width = picture.width() - 360, height = picture.height() - 160;
    picture.fillRect(left, top, width, height, {235, 220, 40});
    const Colour grid{150, 140, 30};
    for (int x = left; x < left + width - 1; x += 40) picture.fillRect(x - 1, top, 2, height, grid);
    for (int y = top; y < top + height - 1; y += 40) picture.fillRect(left, y - 1, width, 2, grid);
    for (int insects = random.between(10, 60); insects > 0; --insects) {
        // Insect centres stay at least 5 pixels inside the card.
        const int x = random.between(left + 5, left + width - 6);
        const int y = random.between(top + 5, top + height - 6);
        picture.fillEllipse(x - 7, y - 5, 14, 10, {30, 30, 30});
    }
}

}  // namespace

// The number of draws depends on the kind of photo and on its contents, so a change here shifts
// all later results of the same random source.
DemoIpmPhoto ipmPhoto(DemoRandom& random, bool stickyCard) {
    DemoPicture picture(1024, 768, {0, 0, 0});
    if (stickyCard)
        drawCard(picture, random);
    else
        drawLeaf(picture, random);
    return {picture.jpeg(80), picture.halved().jpeg(80)};
}
