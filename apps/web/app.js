// moravel.html's own part: gives the program its ball picture (the browser decodes it),
// starts the demonstration, takes a dropped or chosen picture, offers fullscreen, and says
// when the demonstration has ended.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  let ball = null;  // the bytes of the picture the demonstration runs with
  let ready = false;
  const folder = '/moravel';  // the program's folder, where it loads ball.bmp from
  const ballPath = folder + '/ball.bmp';

  function base64Bytes(text) {
    const binary = atob(text.trim());
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function viewport() {
    const root = document.documentElement;
    return [root.clientWidth, root.clientHeight];
  }

  function withText(text, use) {
    const length = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(length);
    try {
      Module.stringToUTF8(text, pointer, length);
      return use(pointer);
    } finally {
      Module._free(pointer);
    }
  }

  function withBytes(bytes, use) {
    const pointer = Module._malloc(Math.max(1, bytes.length));
    try {
      Module.HEAPU8.set(bytes, pointer);
      return use(pointer, bytes.length);
    } finally {
      Module._free(pointer);
    }
  }

  // The file's own pixels: no colour-space conversion, no premultiplication.
  async function decode(bytes) {
    const picture = await createImageBitmap(new Blob([bytes], { type: 'image/bmp' }),
                                            { colorSpaceConversion: 'none',
                                              premultiplyAlpha: 'none' });
    try {
      const canvas = document.createElement('canvas');
      canvas.width = picture.width;
      canvas.height = picture.height;
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(picture, 0, 0);
      return context.getImageData(0, 0, picture.width, picture.height);
    } finally {
      picture.close();
    }
  }

  // The program loads ball.bmp from its folder in the page's memory, synchronously, so the
  // browser decodes it first: the pixels go to the program's decoder with the bytes they came
  // from, and only for a file that the loader's checks would hand to its decoder. A file that
  // they refuse, or that the browser cannot decode, gives the empty field, as on the desktop.
  async function start(bytes) {
    ball = bytes;
    $('mv-ended').hidden = true;
    Module.FS.mkdirTree(folder);
    Module.FS.writeFile(ballPath, bytes);
    let image = null;
    if (withText(ballPath, (pointer) => Module._moravel_image_check(pointer)) === 0) {
      try {
        image = await decode(bytes);
      } catch (error) {
        // Not a picture the browser reads.
      }
    }
    withBytes(bytes, (filePointer, fileLength) => {
      if (!image) return Module._moravel_image_decoded(filePointer, fileLength, 0, 0, 0, 0);
      return withBytes(image.data, (pointer, length) => Module._moravel_image_decoded(
        filePointer, fileLength, image.width, image.height, pointer, length));
    });
    Module._moravel_start(...viewport());
  }

  async function startWithFile(file) {
    if (!ready || !file) return;
    start(new Uint8Array(await file.arrayBuffer()));
  }

  Module.onEnded = (status, message) => {
    $('mv-ended-text').textContent = status === 0
      ? '演示已结束。'
      : '程序出错，已停止（状态 ' + status + '）：' + message;
    $('mv-ended').hidden = false;
    $('mv-again').focus();
  };

  Module.onRuntimeInitialized = () => {
    ready = true;
    Module.page.attach($('mv-desktop'));
    start(base64Bytes($('mv-ball').textContent));
  };

  $('mv-again').addEventListener('click', () => {
    if (ready && ball) start(ball);
  });

  window.addEventListener('resize', () => {
    if (ready) Module._moravel_viewport(...viewport());
  });

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    startWithFile(event.dataTransfer.files[0]);
  });
  $('mv-file').addEventListener('change', (event) => {
    startWithFile(event.target.files[0]);
    event.target.value = '';
  });

  // Fullscreen from a button: then the Keyboard Lock API can hand Ctrl+T to the page.
  const fullscreen = $('mv-fullscreen');
  fullscreen.addEventListener('click', async () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    try {
      await document.documentElement.requestFullscreen();
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock(['KeyT']);
    } catch (error) {
      // No fullscreen here: the menus still raise the temperature.
    }
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreen.textContent = document.fullscreenElement ? '退出全屏' : '全屏';
  });
})();
