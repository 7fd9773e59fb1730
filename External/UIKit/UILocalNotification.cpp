/*
 * Defines the default sound name as text equal to its identifier.
 */
#include "External/UIKit/UILocalNotification.h"

const char* const UILocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";
