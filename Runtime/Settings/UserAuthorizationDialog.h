#pragma once

#include <cstdint>

class MonoBehaviour;

// The dialog shown while a user-authorization request waits for an answer: a
// hidden game object whose script behaviour receives the GUI events instead of
// every other behaviour. The record is global; the GUI event path asks for the
// dialog once per event.
struct UserAuthorizationDialogRecord
{
    int32_t kind = 3;
    int32_t show = 0; // a request is being shown
    int32_t instanceID = 0; // the dialog's game object, 0 when none was made
};

UserAuthorizationDialogRecord& GetUserAuthorizationDialogRecord();

// While a request is shown: the dialog game object ("UserAuthorizationDialog"
// with a Transform, hidden), made when it is gone, and its first script
// behaviour (null while it has none). Otherwise a dialog object left from an
// earlier request is destroyed and the result is null.
MonoBehaviour* GetUserAuthorizationDialog();
