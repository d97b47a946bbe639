// The two screens that take turns, the terminal and the canvas, and the canvas's pixels.
mergeInto(LibraryManager.library, {
  $GQScreen__deps: ['$GQ'],
  $GQScreen: {
    context: null,
    // The ImageData over the pixels the game paints into, made again only when the memory moves.
    canvasImage: null,
    canvasPixels: 0,

    attach: function() {
      GQScreen.context = Module['page'].canvas.getContext('2d', {alpha: false});
    },
  },

  gq_screen_shown__deps: ['$GQ', '$GQPads', '$GQConsole'],
  gq_screen_shown: function(graphics) {
    GQ.graphics = graphics !== 0;
    if (!GQ.graphics) GQConsole.graphicsLeft();
    GQPads.lookAtPadsWhenWanted(GQPads.standardPads());
    Module['page'].showScreen(GQ.graphics);
  },

  gq_canvas_put__deps: ['$GQScreen', '$GQ'],
  gq_canvas_put: function(pixels, rects, count) {
    if (GQScreen.canvasImage === null || GQScreen.canvasImage.data.buffer !== HEAPU8.buffer ||
        GQScreen.canvasPixels !== pixels) {
      GQScreen.canvasImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 640 * 480 * 4), 640, 480);
      GQScreen.canvasPixels = pixels;
    }
    for (var i = 0, at = rects >> 2; i < count; i++, at += 4) {
      GQScreen.context.putImageData(GQScreen.canvasImage, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
    }
    GQ.tell('canvasChanged');
  },
});
