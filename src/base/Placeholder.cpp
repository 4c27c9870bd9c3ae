// (replaced by the core utilities)
