#include "app/views/LookAndFeels.h"

#include "app/views/UiConstants.h"

namespace lookandfeel
{
juce::Font AmbrelGenericButtonLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return robotoMedium14;
}

void ConnectButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                    const juce::Colour& backgroundColour,
                                                    bool isMouseOverButton, bool isButtonDown)
{
    juce::Graphics::ScopedSaveState state(g);
    auto colour = backgroundColour;
    if (isButtonDown)
        colour = colour.darker(0.4f).darker(0.4f);
    else if (isMouseOverButton)
        colour = colour.darker(0.4f);
    g.setColour(colour);
    const auto height = static_cast<float>(button.getHeight());
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(button.getWidth()), height, height * 0.5f);
}

void UrlButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                const juce::Colour& backgroundColour, bool, bool)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(backgroundColour);
    g.fillAll();
    // Inset by 38 on each side: a button of 76 pixels or less has no room for it.
    const int dividerWidth = button.getWidth() - 76;
    if (dividerWidth <= 0)
        return;
    g.setColour(dividerColour);
    g.fillRect(38, button.getHeight() - 1, dividerWidth, 1);
}

void ProgressBarLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                             double progress, const juce::String& textToShow)
{
    // The stripe period is twice the height: an empty bar would divide by zero and never advance.
    if (width <= 0 || height <= 0)
        return;

    const auto background = bar.findColour(juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour(juce::ProgressBar::foregroundColourId);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);

    g.setColour(background);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, h * 0.5f);
    g.setColour(foreground);

    const int period = 2 * height;
    const int phase =
        static_cast<int>((juce::Time::getMillisecondCounter() / 15) % static_cast<juce::uint32>(period));
    const auto halfPeriod = static_cast<float>(period) * 0.5f;
    // Stripes past the bar's end are clipped anyway; bounding the loop keeps a huge progress from
    // stepping a float that no longer grows.
    const float end = juce::jmin(static_cast<float>(progress), 1.0f) * w + static_cast<float>(period);

    juce::Path stripes;
    for (auto x = static_cast<float>(-phase); x < end; x += static_cast<float>(period))
    {
        stripes.startNewSubPath(x, 0.0f);
        stripes.lineTo(x + halfPeriod, 0.0f);
        stripes.lineTo(x, h);
        stripes.lineTo(x - halfPeriod, h);
        stripes.closeSubPath();
    }
    g.fillPath(stripes);

    if (textToShow.isNotEmpty())
    {
        g.setColour(juce::Colour::contrasting(background, foreground));
        g.setFont(h * 0.6f);
        g.drawText(textToShow, juce::Rectangle<float>(0.0f, 0.0f, w, h), juce::Justification::centred, false);
    }
}

bool ProgressBarLookAndFeel::isProgressBarOpaque(juce::ProgressBar&)
{
    return false;
}
} // namespace lookandfeel
