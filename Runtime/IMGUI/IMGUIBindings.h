#pragma once

// Registers the internal calls of the managed immediate-mode GUI classes (Event,
// GUIStyle, GUIStyleState, GUI, GUIUtility, GUIClip, GUILayoutUtility,
// GUISettings) and of the legacy GUI elements (GUIText, GUITexture, GUILayer).
void RegisterIMGUIInternalCalls();

struct GUIEventRecord;
struct GUIStyle;
// Whether the record or style is one the GUI module made and has not freed: raw
// pointers from managed code are checked against these before use.
bool IsLiveGUIEventRecord(const GUIEventRecord* record);
bool IsLiveGUIStyle(const GUIStyle* style);
