// The stored-file viewer.
