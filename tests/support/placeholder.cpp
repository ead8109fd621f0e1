// Removed once this folder has its code.
