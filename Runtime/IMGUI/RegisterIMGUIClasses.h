#pragma once

// Hands the legacy GUI element classes to the class registry and joins the GUI
// module's internal calls to the scripting layer's lists.
void RegisterRuntimeIMGUIClasses();
