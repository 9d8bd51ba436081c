#pragma once

#include <QRect>

// The detail window's designed controls, in creation order: class, name, the
// group that holds it (null: the window), place and size in window coordinates,
// tab index within its parent and the designed values that set it apart.
namespace SegWindowLayout {

enum class Kind { GroupBox, Spin, Label, Popup, Navigator, Bevel };

struct Control {
  Kind kind;
  const char* name;
  const char* parent;
  QRect rect;
  int tabIndex;
  int type;           // spins and lists
  int field;          // spins and lists; -1 for the others
  const char* text;   // a spin's Label, a label's Text, a group's or button's Caption
};

inline constexpr QSize kWindowSize(720, 314);
inline constexpr char kTitle[] = "Segment Detail";

inline constexpr Control kControls[] = {
    {Kind::GroupBox, "GroupBox1", nullptr, {167, 7, 386, 59}, 0, 0, -1, "Common"},
    {Kind::Spin, "SpinSegTime", "GroupBox1", {177, 34, 174, 22}, 0, 1, 0, "Seg Time (s)"},
    {Kind::Spin, "SpinBeat", "GroupBox1", {369, 34, 174, 22}, 1, 1, 1, "Beat (Hz)"},
    {Kind::GroupBox, "SoundGroup", nullptr, {20, 68, 305, 210}, 1, 0, -1, "Sound"},
    {Kind::Label, "LblSWave", "SoundGroup", {31, 208, 87, 20}, 5, 0, -1, "Sound WF"},
    {Kind::Label, "LblSModWave", "SoundGroup", {31, 231, 87, 20}, 8, 0, -1, "Mod WF"},
    {Kind::Spin, "SpinSPW", "SoundGroup", {216, 206, 100, 22}, 7, 0, 14, "PW"},
    {Kind::Spin, "SpinSModPW", "SoundGroup", {216, 229, 100, 22}, 10, 0, 15, "PW"},
    {Kind::Popup, "PopupSWave", "SoundGroup", {112, 207, 92, 20}, 6, 0, 10, ""},
    {Kind::Popup, "PopupSModWave", "SoundGroup", {112, 230, 92, 20}, 9, 0, 11, ""},
    {Kind::Spin, "SpinVolume", "SoundGroup", {30, 183, 155, 22}, 4, 0, 9, "Volume"},
    {Kind::Spin, "SpinDepthS", "SoundGroup", {30, 160, 155, 22}, 3, 0, 7, "Mod Depth"},
    {Kind::Spin, "SpinPhaseS", "SoundGroup", {30, 137, 155, 22}, 2, 0, 5, "Phase"},
    {Kind::Spin, "SpinPitchR", "SoundGroup", {30, 114, 174, 22}, 1, 1, 3, "Pitch R (Hz)"},
    {Kind::Spin, "SpinPitchL", "SoundGroup", {30, 91, 174, 22}, 0, 1, 2, "Pitch L (Hz)"},
    {Kind::Navigator, "SegNavigator", nullptr, {271, 284, 178, 24}, 3, 0, -1, ""},
    {Kind::GroupBox, "LightGroup", nullptr, {395, 68, 305, 210}, 2, 0, -1, "Light"},
    {Kind::Label, "LblLModWave", "LightGroup", {406, 159, 62, 20}, 3, 0, -1, "Mod WF"},
    {Kind::Label, "LblCS", "LightGroup", {406, 182, 62, 20}, 6, 0, -1, "ColorSet"},
    {Kind::Spin, "SpinPhaseL", "LightGroup", {405, 89, 155, 22}, 0, 0, 4, "Phase"},
    {Kind::Spin, "SpinDepthL", "LightGroup", {405, 112, 155, 22}, 1, 0, 6, "Mod Depth"},
    {Kind::Spin, "SpinBright", "LightGroup", {405, 135, 155, 22}, 2, 0, 8, "Brightness"},
    {Kind::Popup, "PopupLModWave", "LightGroup", {488, 159, 92, 20}, 4, 0, 12, ""},
    {Kind::Popup, "PopupCS", "LightGroup", {488, 182, 120, 20}, 7, 1, 16, ""},
    {Kind::Spin, "SpinRed", "LightGroup", {405, 204, 155, 22}, 8, 0, 17, "Red"},
    {Kind::Spin, "SpinGreen", "LightGroup", {405, 227, 155, 22}, 9, 0, 18, "Green"},
    {Kind::Spin, "SpinBlue", "LightGroup", {405, 250, 155, 22}, 10, 0, 19, "Blue"},
    {Kind::Bevel, "ChooseColorButton", "LightGroup", {592, 215, 100, 48}, 11, 0, -1, "Choose..."},
    {Kind::Spin, "SpinLModPW", "LightGroup", {592, 158, 100, 22}, 5, 0, 13, "PW"},
};

}  // namespace SegWindowLayout
