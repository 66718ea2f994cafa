// Copy, delete and rename.
