#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace juce
{
// Readable colours and rectangles in failure messages.
inline void PrintTo(const Colour& colour, std::ostream* os)
{
    *os << "0x" << colour.toString().toStdString();
}

template <typename T>
void PrintTo(const Rectangle<T>& r, std::ostream* os)
{
    *os << "(" << r.getX() << ", " << r.getY() << ", " << r.getWidth() << ", " << r.getHeight() << ")";
}
} // namespace juce

namespace kxtest
{
// Paints a component and its children into a transparent image, as the window would, but headless.
inline juce::Image render(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

// Runs a drawing call on a transparent image of the given size.
template <typename Draw>
juce::Image draw(int width, int height, Draw&& drawCall)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    drawCall(g);
    return image;
}

// The rectangles a drawing call fills through the whole-pixel fillRect, with their sizes as the call gave
// them. A debug build of the framework stops at a negative size, which the picture does not show.
template <typename Draw>
std::vector<juce::Rectangle<int>> filledRectangles(int width, int height, Draw&& drawCall)
{
    struct Recorder : juce::LowLevelGraphicsSoftwareRenderer
    {
        using LowLevelGraphicsSoftwareRenderer::fillRect;
        using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
        void fillRect(const juce::Rectangle<int>& r, bool replace) override
        {
            filled.push_back(r);
            LowLevelGraphicsSoftwareRenderer::fillRect(r, replace);
        }
        std::vector<juce::Rectangle<int>> filled;
    };
    juce::Image image(juce::Image::ARGB, std::max(width, 1), std::max(height, 1), true);
    Recorder recorder(image);
    {
        juce::Graphics g(recorder);
        drawCall(g);
    }
    return recorder.filled;
}

inline bool hasNegativeSize(const std::vector<juce::Rectangle<int>>& rectangles)
{
    for (const auto& r : rectangles)
        if (r.getWidth() < 0 || r.getHeight() < 0)
            return true;
    return false;
}

// Colours read back from an image lose a little precision when their alpha is partial.
inline bool nearlyEqual(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(a.getAlpha(), b.getAlpha()) && close(a.getRed(), b.getRed()) &&
           close(a.getGreen(), b.getGreen()) && close(a.getBlue(), b.getBlue());
}

inline std::string bytes(const juce::String& text)
{
    return text.toStdString();
}
} // namespace kxtest
