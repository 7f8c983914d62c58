// The unit of the target that precompiles the Qt core headers for the tree; it holds nothing.
