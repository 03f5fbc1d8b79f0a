// The intro drawn at once, in the screen's font and colours, while the module loads: called by
// the page's own inline script with the intro's first row, its rows and the glyphs they use
// (code: 16 rows of 8 pixels in hex). The module draws over it when it is ready.
(function (firstRow, introRows, glyphs) {
  const kColumns = 80, kRows = 25, kCellWide = 8, kCellHigh = 16;
  const kGrey = 0xffaaaaaa, kBlack = 0xff000000;  // little-endian RGBA words
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(canvas.width, canvas.height);
  const pixels = new Uint32Array(image.data.buffer);
  pixels.fill(kBlack);
  introRows.forEach((line, index) => {
    const top = (firstRow - 1 + index) * kCellHigh;
    for (let column = 0; column < line.length; ++column) {
      const glyph = glyphs[line.charCodeAt(column)];
      if (!glyph) continue;
      for (let y = 0; y < kCellHigh; ++y) {
        const bits = parseInt(glyph.substr(y * 2, 2), 16);
        for (let x = 0; x < kCellWide; ++x) {
          if (bits & (0x80 >> x)) pixels[(top + y) * canvas.width + column * kCellWide + x] = kGrey;
        }
      }
    }
  });
  context.putImageData(image, 0, 0);
  const rows = [];
  for (let row = 1; row <= kRows; ++row) rows.push((introRows[row - firstRow] || '').padEnd(kColumns, ' '));
  document.getElementById('screen-text').textContent = rows.join('\n');
  // As large as the window allows for now; page.js fits it to whole device pixels.
  const scale = Math.min(document.documentElement.clientWidth / canvas.width, window.innerHeight / canvas.height, 2);
  canvas.style.width = canvas.width * scale + 'px';
  canvas.style.height = canvas.height * scale + 'px';
  document.documentElement.classList.add('fitted');
  // A key or a tap before page.js listens: counted on the screen's element (page.js takes it
  // for the intro's key) and answered by the sign that the program is on its way.
  const display = document.getElementById('display');
  const early = (event) => {
    if (display.dataset.listening) return;
    display.dataset.early = String(Number(display.dataset.early || 0) + 1);
    document.getElementById('loading').hidden = false;
    event.preventDefault();
  };
  document.addEventListener('keydown', early);
  display.addEventListener('click', early);
})
