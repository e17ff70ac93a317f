// Draws the updater's pictures into resources/pictures: the amplifier shots, the status badges,
// the drive picture and the application icon. Usage: kx_draw_pictures <repository root>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

namespace
{
const juce::Colour gold{0xffd4a84a};
const juce::Colour paleGold{0xffe8c878};
const juce::Colour darkGold{0xff6b5220};
const juce::Colour badgeRed{0xffd01818};

juce::Font loadFont(const juce::File& root, const char* fileName, float height)
{
    juce::MemoryBlock data;
    root.getChildFile("resources/fonts").getChildFile(fileName).loadFileAsData(data);
    return juce::Font(juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize()))
        .withHeight(height);
}

struct Fonts
{
    juce::Font bold;
    juce::Font medium;
};

// Text squeezed into a box, centred, without ellipsis.
void drawFittedText(juce::Graphics& g, const juce::String& text, juce::Font font, juce::Rectangle<float> box)
{
    g.setFont(font);
    g.drawFittedText(text, box.toNearestInt(), juce::Justification::centred, 1, 0.5f);
}

// Black covering, gold basket-weave grille, the maker's badge at the grille's top left.
void drawAmplifier(juce::Graphics& g, juce::Rectangle<float> area, const Fonts& fonts)
{
    const float corner = juce::jmin(area.getWidth(), area.getHeight()) * 0.07f;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2e2e2e), area.getX(), area.getY(),
                                           juce::Colour(0xff0b0b0b), area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle(area, corner);
    g.setColour(juce::Colour(0xff4a4a4a));
    g.drawRoundedRectangle(area.reduced(1.0f), corner, 2.0f);

    const auto grille = area.reduced(area.getWidth() * 0.075f);
    const float grilleCorner = corner * 0.5f;
    juce::Path grillePath;
    grillePath.addRoundedRectangle(grille, grilleCorner);
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(grillePath);
        g.setColour(darkGold);
        g.fillRect(grille);
        // Basket weave: alternate horizontal and vertical strands in a checker of small cells.
        const float cell = 4.0f;
        for (float y = grille.getY(); y < grille.getBottom(); y += cell)
            for (float x = grille.getX(); x < grille.getRight(); x += cell)
            {
                const bool horizontal = (static_cast<int>((x - grille.getX()) / cell) +
                                         static_cast<int>((y - grille.getY()) / cell)) %
                                            2 ==
                                        0;
                g.setColour(horizontal ? paleGold : gold);
                if (horizontal)
                    g.fillRect(x, y + 0.8f, cell, cell - 1.6f);
                else
                    g.fillRect(x + 0.8f, y, cell - 1.6f, cell);
            }
        // A soft shade towards the bottom gives the cloth some depth.
        g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 0.0f, grille.getY(),
                                               juce::Colours::black.withAlpha(0.35f), 0.0f,
                                               grille.getBottom(), false));
        g.fillRect(grille);
    }
    g.setColour(juce::Colour(0xff8a6a2a));
    g.strokePath(grillePath, juce::PathStrokeType(1.5f));

    const float badgeWidth = grille.getWidth() * 0.24f;
    const juce::Rectangle<float> badge(grille.getX() + grille.getWidth() * 0.06f,
                                       grille.getY() + grille.getWidth() * 0.06f, badgeWidth,
                                       badgeWidth * 0.3f);
    g.setColour(juce::Colours::black.withAlpha(0.4f));
    g.fillRoundedRectangle(badge.translated(0.0f, 1.5f), 2.0f);
    g.setColour(badgeRed);
    g.fillRoundedRectangle(badge, 2.0f);
    g.setColour(juce::Colours::white);
    drawFittedText(g, "VANTREL", fonts.bold.withHeight(badge.getHeight() * 0.7f), badge.reduced(2.0f, 1.0f));
}

// A round brushed-metal control seen from the front.
void drawMetalControl(juce::Graphics& g, juce::Point<float> centre, float radius, bool knob)
{
    const auto disc = juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillEllipse(disc.translated(0.0f, 3.0f).expanded(1.0f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff2f2f2), centre.x - radius * 0.5f,
                                           centre.y - radius * 0.7f, juce::Colour(0xff5c5c5c),
                                           centre.x + radius * 0.6f, centre.y + radius, true));
    g.fillEllipse(disc);
    g.setColour(juce::Colour(0xff3a3a3a));
    g.drawEllipse(disc, 1.5f);

    const auto face = disc.reduced(radius * (knob ? 0.22f : 0.16f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd8d8d8), face.getX(), face.getY(),
                                           juce::Colour(0xff8c8c8c), face.getRight(), face.getBottom(),
                                           false));
    g.fillEllipse(face);
    g.setColour(juce::Colour(0xff6e6e6e));
    g.drawEllipse(face, 1.0f);

    if (knob)
    {
        // Knurled rim and the pointer notch.
        g.setColour(juce::Colour(0xff4a4a4a));
        for (int i = 0; i < 48; ++i)
        {
            const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(i) / 48.0f;
            const auto outer = centre.getPointOnCircumference(radius - 1.5f, angle);
            const auto inner = centre.getPointOnCircumference(radius * 0.82f, angle);
            g.drawLine({outer, inner}, 1.0f);
        }
        g.setColour(juce::Colour(0xff202020));
        g.drawLine({centre.getPointOnCircumference(radius * 0.2f, -0.6f),
                    centre.getPointOnCircumference(radius * 0.7f, -0.6f)},
                   3.0f);
    }
}

void drawGoldLabel(juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const Fonts& fonts)
{
    g.setColour(gold);
    drawFittedText(g, text, fonts.bold.withHeight(24.0f).withExtraKerningFactor(0.08f),
                   juce::Rectangle<float>(120.0f, 30.0f).withCentre(centre));
}

void drawStep1(juce::Graphics& g, const Fonts& fonts)
{
    drawAmplifier(g, {14.0f, 300.0f, 314.0f, 340.0f}, fonts);

    const juce::Point<float> knob{78.0f, 140.0f};
    drawGoldLabel(g, "POWER", {knob.x, 62.0f}, fonts);
    drawMetalControl(g, knob, 42.0f, true);
    g.setColour(juce::Colour(0xffb0b0b0));
    g.drawLine(knob.x, knob.y + 48.0f, knob.x, 322.0f, 1.5f);
    g.fillEllipse(juce::Rectangle<float>(7.0f, 7.0f).withCentre({knob.x, 322.0f}));

    // USB cable: plug at the top right, winding down into the amplifier's right side.
    juce::Path cable;
    cable.startNewSubPath(300.0f, 96.0f);
    cable.cubicTo(300.0f, 160.0f, 220.0f, 170.0f, 236.0f, 228.0f);
    cable.cubicTo(250.0f, 280.0f, 330.0f, 250.0f, 312.0f, 318.0f);
    g.setColour(juce::Colour(0xff9a9a9a));
    g.strokePath(cable,
                 juce::PathStrokeType(12.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour(juce::Colours::white);
    g.strokePath(cable,
                 juce::PathStrokeType(9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const juce::Rectangle<float> housing(282.0f, 28.0f, 36.0f, 70.0f);
    g.setColour(juce::Colour(0xffd0d0d0));
    g.fillRoundedRectangle(housing.expanded(1.5f), 7.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, housing.getX(), 0.0f,
                                           juce::Colour(0xffdedede), housing.getRight(), 0.0f, false));
    g.fillRoundedRectangle(housing, 6.0f);
    const juce::Rectangle<float> tip(288.0f, 0.0f, 24.0f, 30.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe6e6e6), tip.getX(), 0.0f,
                                           juce::Colour(0xff8e8e8e), tip.getRight(), 0.0f, false));
    g.fillRect(tip);
    g.setColour(juce::Colour(0xff505050));
    g.fillRect(293.0f, 8.0f, 5.0f, 5.0f);
    g.fillRect(302.0f, 8.0f, 5.0f, 5.0f);
}

void drawStep2(juce::Graphics& g, const Fonts& fonts)
{
    drawAmplifier(g, {10.0f, 300.0f, 270.0f, 300.0f}, fonts);

    const juce::Point<float> pair{82.0f, 138.0f};
    const juce::Point<float> power{208.0f, 138.0f};
    drawGoldLabel(g, "PAIR", {pair.x, 62.0f}, fonts);
    drawGoldLabel(g, "POWER", {power.x, 62.0f}, fonts);
    drawMetalControl(g, pair, 36.0f, false);
    drawMetalControl(g, power, 36.0f, false);

    juce::Path bracket;
    bracket.startNewSubPath(pair.x, 186.0f);
    bracket.lineTo(pair.x, 210.0f);
    bracket.lineTo(power.x, 210.0f);
    bracket.lineTo(power.x, 186.0f);
    g.setColour(juce::Colour(0xffb0b0b0));
    g.strokePath(bracket,
                 juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

    const juce::Point<float> plus{(pair.x + power.x) * 0.5f, 244.0f};
    g.setColour(juce::Colours::white);
    g.fillRoundedRectangle(juce::Rectangle<float>(30.0f, 7.0f).withCentre(plus), 2.0f);
    g.fillRoundedRectangle(juce::Rectangle<float>(7.0f, 30.0f).withCentre(plus), 2.0f);
}

void drawSpeaker(juce::Graphics& g, const Fonts& fonts)
{
    drawAmplifier(g, {0.0f, 0.0f, 238.0f, 278.0f}, fonts);
}

void drawWhiteDisc(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.fillEllipse(0.5f, 0.5f, 47.0f, 47.0f);
}

// A mark stroked with round ends in the badge's colour on the white disc.
void drawStrokedBadge(juce::Graphics& g, juce::Colour colour, const juce::Path& mark,
                      juce::PathStrokeType::JointStyle joint)
{
    drawWhiteDisc(g);
    g.setColour(colour);
    g.strokePath(mark, juce::PathStrokeType(5.0f, joint, juce::PathStrokeType::rounded));
}

void drawBadgeUpdate(juce::Graphics& g, const Fonts&)
{
    juce::Path arrow;
    arrow.startNewSubPath(24.0f, 35.0f);
    arrow.lineTo(24.0f, 13.0f);
    arrow.startNewSubPath(14.0f, 22.0f);
    arrow.lineTo(24.0f, 12.0f);
    arrow.lineTo(34.0f, 22.0f);
    drawStrokedBadge(g, juce::Colour(0xff101010), arrow, juce::PathStrokeType::mitered);
}

void drawBadgeOk(juce::Graphics& g, const Fonts&)
{
    juce::Path tick;
    tick.startNewSubPath(13.0f, 25.0f);
    tick.lineTo(21.0f, 33.0f);
    tick.lineTo(35.0f, 16.0f);
    drawStrokedBadge(g, juce::Colour(0xff00b259), tick, juce::PathStrokeType::curved);
}

void drawBadgeError(juce::Graphics& g, const Fonts&)
{
    drawWhiteDisc(g);
    g.setColour(juce::Colour(0xffe02020));
    g.fillRoundedRectangle(21.0f, 9.0f, 6.0f, 21.0f, 3.0f);
    g.fillEllipse(20.5f, 32.5f, 7.0f, 7.0f);
}

void drawPythonInstall(juce::Graphics& g, const Fonts&)
{
    // A large dark arrow pointing down into the drive.
    juce::Path arrow;
    arrow.addRectangle(97.0f, 10.0f, 44.0f, 62.0f);
    arrow.addTriangle(49.0f, 70.0f, 189.0f, 70.0f, 119.0f, 126.0f);
    g.setColour(juce::Colour(0xff2a2a2a));
    g.fillPath(arrow);

    // The drive from above: casing, platter with spindle, head arm, corner screws.
    const juce::Rectangle<float> casing(44.0f, 136.0f, 150.0f, 134.0f);
    g.setColour(juce::Colours::black.withAlpha(0.3f));
    g.fillRoundedRectangle(casing.translated(0.0f, 3.0f), 10.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffb4b4b4), casing.getX(), casing.getY(),
                                           juce::Colour(0xff7a7a7a), casing.getRight(), casing.getBottom(),
                                           false));
    g.fillRoundedRectangle(casing, 10.0f);
    g.setColour(juce::Colour(0xff5a5a5a));
    g.drawRoundedRectangle(casing, 10.0f, 1.5f);

    const juce::Point<float> spindle{112.0f, 196.0f};
    const auto platter = juce::Rectangle<float>(100.0f, 100.0f).withCentre(spindle);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffeeeeee), platter.getX(), platter.getY(),
                                           juce::Colour(0xffa8a8a8), platter.getRight(), platter.getBottom(),
                                           false));
    g.fillEllipse(platter);
    g.setColour(juce::Colour(0xff8a8a8a));
    g.drawEllipse(platter, 1.0f);
    g.drawEllipse(platter.reduced(18.0f), 0.8f);
    g.setColour(juce::Colour(0xff707070));
    g.fillEllipse(juce::Rectangle<float>(18.0f, 18.0f).withCentre(spindle));

    const juce::Point<float> pivot{176.0f, 250.0f};
    g.setColour(juce::Colour(0xff4e4e4e));
    g.drawLine({pivot, {132.0f, 176.0f}}, 6.0f);
    g.fillEllipse(juce::Rectangle<float>(16.0f, 16.0f).withCentre(pivot));

    g.setColour(juce::Colour(0xff5e5e5e));
    for (auto corner : {juce::Point<float>(54.0f, 146.0f), juce::Point<float>(184.0f, 146.0f),
                        juce::Point<float>(54.0f, 260.0f), juce::Point<float>(184.0f, 260.0f)})
        g.fillEllipse(juce::Rectangle<float>(6.0f, 6.0f).withCentre(corner));
}

// Red rounded square with a soft shadow; family name above, model name larger below, in white.
void drawAppIcon(juce::Graphics& g, juce::Rectangle<float> area, const Fonts& fonts)
{
    const float side = juce::jmin(area.getWidth(), area.getHeight());
    const auto square = juce::Rectangle<float>(side * 0.82f, side * 0.82f)
                            .withCentre(area.getCentre().translated(0.0f, -side * 0.02f));
    juce::Path shape;
    shape.addRoundedRectangle(square, side * 0.17f);

    juce::DropShadow(juce::Colours::black.withAlpha(0.5f), juce::roundToInt(side * 0.05f),
                     {0, juce::roundToInt(side * 0.02f)})
        .drawForPath(g, shape);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffec3b34), square.getX(), square.getY(),
                                           juce::Colour(0xffb0121a), square.getRight(), square.getBottom(),
                                           false));
    g.fillPath(shape);

    g.setColour(juce::Colours::white);
    auto text = square.reduced(side * 0.08f);
    drawFittedText(g, "VORRA", fonts.medium.withHeight(side * 0.1f).withExtraKerningFactor(0.25f),
                   text.removeFromTop(text.getHeight() * 0.42f).withTrimmedTop(text.getHeight() * 0.18f));
    drawFittedText(g, "TEMO", fonts.bold.withHeight(side * 0.26f),
                   text.removeFromTop(text.getHeight() * 0.62f));
}

struct Picture
{
    const char* fileName;
    int width;
    int height;
    std::function<void(juce::Graphics&, const Fonts&)> draw;
};

bool writePicture(const juce::File& folder, const Picture& picture, const Fonts& fonts)
{
    juce::Image image(juce::Image::ARGB, picture.width, picture.height, true);
    {
        juce::Graphics g(image);
        picture.draw(g, fonts);
    }
    auto file = folder.getChildFile(picture.fileName);
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kx_draw_pictures <repository root>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File root(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const Fonts fonts{loadFont(root, "Roboto-Bold.ttf", 24.0f), loadFont(root, "Roboto-Medium.ttf", 24.0f)};
    const auto folder = root.getChildFile("resources/pictures");

    const Picture pictures[] = {
        {"pexilStep1.png", 342, 552, drawStep1},
        {"pexilStep2.png", 290, 552, drawStep2},
        {"pexilSpeaker.png", 238, 278, drawSpeaker},
        {"badgeUpd.png", 48, 48, drawBadgeUpdate},
        {"badgeOk.png", 48, 48, drawBadgeOk},
        {"badgeErr.png", 48, 48, drawBadgeError},
        {"pythonInstall.png", 238, 278, drawPythonInstall},
        {"appIconSmall.png", 431, 430,
         [](juce::Graphics& g, const Fonts& f) {
             drawAppIcon(g, {431.0f, 430.0f}, f);
         }},
        {"appIconLarge.png", 1024, 1024,
         [](juce::Graphics& g, const Fonts& f) {
             drawAppIcon(g, {1024.0f, 1024.0f}, f);
         }},
    };
    for (const auto& picture : pictures)
        if (!writePicture(folder, picture, fonts))
        {
            std::cerr << "cannot write " << picture.fileName << "\n";
            return 1;
        }
    return 0;
}
