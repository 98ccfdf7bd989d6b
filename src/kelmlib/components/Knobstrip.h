// How the knob and the image button cut a picture strip into frames: the strip's measurement (frame
// count, frame size, whether the frames run downwards) from the picture's size, the orientation and a
// forced frame count; the source rectangle of one frame; and a frame-sized rectangle centred in a
// control.
#pragma once

#include <cstdint>

// How the frames lie in the strip: orAuto decides by the picture's shape (a wide picture runs
// across, a tall one downwards).
enum ORIENTATION : uint8_t { orAuto = 0, orVertical = 1, orHorizontal = 2 };

// A rectangle as the drawing takes it: left and top inclusive, right and bottom exclusive.
struct KNOBRECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const KNOBRECT&, const KNOBRECT&) = default;
};

// A measured strip. Count 0 means no frames: nothing is drawn from the strip (and the sizes are 0).
struct KNOBSTRIP {
    int32_t Count = 0;
    int32_t FrameWidth = 0;
    int32_t FrameHeight = 0;
    bool Downwards = false; // frames one below the other; else side by side

    bool HasFrames() const { return Count > 0; }
    friend bool operator==(const KNOBSTRIP&, const KNOBSTRIP&) = default;
};

// The strip of a picture of width x height (integer divisions):
//   auto, height <= width: width / height square frames of height, across;
//   auto, height > width: height / width square frames of width, downwards;
//   vertical: forcedCount frames of width x height / forcedCount downwards, or with forcedCount 0
//             height / width square frames of width;
//   horizontal: forcedCount frames of width / forcedCount x height across, or with forcedCount 0
//             width / height square frames of height.
// A picture without width or height, a negative forced count, or one that leaves frames without
// width or height measures as no frames.
KNOBSTRIP MeasureKnobStrip(int32_t width, int32_t height, ORIENTATION orientation, int16_t forcedCount);

// Frame index of the strip in the picture: index x frame width ... (index + 1) x frame width across,
// or the same downwards, full size the other way. An empty rectangle for an index outside the strip.
KNOBRECT KnobFrameInStrip(const KNOBSTRIP& strip, int32_t index);

// A frame-sized rectangle centred in a control of that size (integer halves): left = width / 2 -
// frame width / 2, top = height / 2 - frame height / 2. Empty, at (0, 0), for a strip without frames.
KNOBRECT KnobFrameCentred(const KNOBSTRIP& strip, int32_t controlWidth, int32_t controlHeight);
