#pragma once
// Test API of the widget library. Not for product code.

// Forgets the font-size coefficient, so that the next getFontSize reads
// "FontSizeCoef" again.
void GlavinTest_ResetFontSizeCoef();
