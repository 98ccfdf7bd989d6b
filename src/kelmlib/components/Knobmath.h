// The arithmetic of the knob control: which frame of a picture strip shows a value, where a slider's
// thumb stands in its track, the value under a pointer position, and the steps of a drag, a check-box
// click, a key and a wheel notch.
//
// Nothing here divides by zero: a range whose maximum equals its minimum, a one-frame strip, a
// sensibility of 0, a zero-length span or an empty strip leaves the value, the frame or the thumb as
// it was.
#pragma once

#include <cstdint>

// The frame of an n-frame strip that shows value in min..max: n equal parts of the range, counted
// from the maximum down when inverted, held to 0..n-1. current when n is 0, the range is empty or the
// value is not a number.
int CalcKnobIndex(double value, double min, double max, int frames, bool inverted, int current);

// A slider's thumb centre (16-bit, as the control keeps it).
struct vKnobThumb {
    int16_t x = 0;
    int16_t y = 0;
};

// Where a track lies and how its thumb moves along it.
struct vKnobTrack {
    int left = 0, top = 0, right = 0, bottom = 0; // the track's rectangle
    double begOff = 0;                            // the part before the first position
    double endOff = 0;                            // the part after the last position
    double center = 0.5;                          // the thumb's centre across the track
    bool horizontal = false;                      // the thumb moves left and right (else up and down)
};

// The thumb centre for value in min..max: across the track at center, along it over the usable
// length (the track less its two offsets) from the first position, or from the last when inverted.
// False, and thumb unchanged, when the usable length is 0 or the range empty.
bool CalcKnobPosInTrack(const vKnobTrack& track, double value, double min, double max, bool inverted,
                        vKnobThumb& thumb);

// The value for a position pos along a span of span pixels whose first begOff and last endOff parts
// (fractions of the span) hold no value: min at the first usable pixel, growing by (max - min) per
// usable length, or from max down when inverted; not held to the range. current when the usable
// length is 0 or the range empty.
double PixPosToValue(double pos, double span, double begOff, double endOff, double min, double max,
                     bool inverted, double current);

// The value after a drag in movement mode: the pointer moved by delta pixels (positive: towards more),
// at most half the sensibility either way; sensibility pixels cover the whole range. value when the
// sensibility is 0.
double MovementValue(double value, int delta, int sensibility, double min, double max);

// A check box's next value: one frame on, (max - min) / (frames - 1), back to min past max. value for a
// strip of fewer than two frames.
double CheckBoxNextValue(double value, double min, double max, int frames);

// A key's step: doubled while a Ctrl key is down and doubled again while the right one is.
double KeyStep(double step, bool ctrlDown, bool rightCtrlDown);

// Home goes to the maximum (the minimum when inverted), End to the minimum (the maximum when
// inverted); a value already there goes to the middle of the range.
double HomeValue(double value, double min, double max, bool inverted);
double EndValue(double value, double min, double max, bool inverted);

// The value after one wheel message: step times the multiplier (negated when inverted) added for a
// delta below 1, taken away for a positive one, whatever its size.
double WheelValue(double value, double step, double multiplier, bool inverted, int delta);
