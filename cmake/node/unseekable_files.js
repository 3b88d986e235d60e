// Linked into the programs built for node (cmake/platform.cmake). Emscripten's
// NODERAWFS takes every file opened by name for one read and written at the
// position it keeps, which a FIFO or a terminal refuses (ESPIPE): such files are
// read and written where they stand instead, as the standard streams are.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  var openAtPosition = FS.open;
  FS.open = function() {
    var stream = openAtPosition.apply(null, arguments);
    if (stream.nfd !== undefined && !require('fs').fstatSync(stream.nfd).isFile()) stream.seekable = false;
    return stream;
  };
});
