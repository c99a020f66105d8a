// The node build reads the machine's own files (NODERAWFS) and, like the desktop program, the
// process's environment: the asset folder, the time zone, XDG folders.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
