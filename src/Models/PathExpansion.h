// Tilde expansion as the platform's path operation does it.
#pragma once

#include <QString>

// "~" or "~/..." becomes the home folder; "~user" or "~user/..." that user's home folder
// when the user exists (a name holding a NUL names no user); anything else is returned
// unchanged.
QString expandTilde(const QString& path);

// The current user's home folder (HOME, as Qt reports it).
QString homePath();
