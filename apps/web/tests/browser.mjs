// Debian's chromium, headless, driven over the DevTools protocol on a pipe: no download, no
// port, no package beyond node. Every browser started here is ended by its pid, also when a
// test fails or the process is interrupted.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const running = new Set();

function endAll() {
  for (const browser of running) browser.kill();
}
process.on('exit', endAll);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    endAll();
    process.exit(130);
  });
}

export function findChromium() {
  if (process.env.MORAVEL_CHROMIUM) return process.env.MORAVEL_CHROMIUM;
  for (const candidate of ['/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (fs.existsSync(candidate)) return candidate;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not on PATH
    }
  }
  return '';
}

// The flags of every run: nothing reaches the network on the browser's own account.
export function chromiumArguments(userDataDir) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', `--user-data-dir=${userDataDir}`, '--remote-debugging-pipe',
                '--hide-scrollbars', '--mute-audio'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

class Browser {
  constructor(child, userDataDir) {
    this.child = child;
    this.userDataDir = userDataDir;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.buffer = '';
    this.exited = new Promise((resolve) => child.once('exit', resolve));
    child.stdio[4].setEncoding('utf8');
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
    child.stdio[3].on('error', () => {});
  }

  get pid() {
    return this.child.pid;
  }

  receive(chunk) {
    this.buffer += chunk;
    let end;
    while ((end = this.buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(this.buffer.slice(0, end));
      this.buffer = this.buffer.slice(end + 1);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject, method } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of [...this.listeners]) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // The next event for which `match` holds.
  waitFor(match) {
    return new Promise((resolve) => {
      const listener = (message) => {
        if (!match(message)) return;
        this.listeners.delete(listener);
        resolve(message);
      };
      this.listeners.add(listener);
    });
  }

  on(listener) {
    this.listeners.add(listener);
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Network.enable');
    return page;
  }

  kill() {
    running.delete(this);
    if (this.child.exitCode === null && this.child.signalCode === null) {
      try {
        process.kill(this.child.pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    fs.rmSync(this.userDataDir, { recursive: true, force: true });
  }

  async close() {
    const closed = this.send('Browser.close').catch(() => {});
    await Promise.race([closed.then(() => this.exited),
                        new Promise((resolve) => setTimeout(resolve, 5000).unref())]);
    this.kill();
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  event(method, match = () => true) {
    return this.browser.waitFor((m) => m.sessionId === this.sessionId && m.method === method &&
                                match(m.params));
  }

  onEvent(method, listener) {
    this.browser.on((m) => {
      if (m.sessionId === this.sessionId && m.method === method) listener(m.params);
    });
  }

  // The value of an expression in the page; promises are awaited.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) {
      throw new Error(`in the page: ${exceptionDetails.exception?.description ??
                                      exceptionDetails.text}`);
    }
    return result.value;
  }

  // Resolves when `condition` (an expression) is true in the page, checked at every animation
  // frame and every change of the document.
  until(condition) {
    return this.evaluate(`new Promise((resolve) => {
      const check = () => { try { return Boolean(${condition}); } catch { return false; } };
      if (check()) return resolve(true);
      const observer = new MutationObserver(() => { if (check()) { observer.disconnect(); resolve(true); } });
      observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
      const frame = () => { if (check()) { observer.disconnect(); resolve(true); } else requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
    })`);
  }

  async viewport(width, height, deviceScaleFactor = 1) {
    await this.send('Emulation.setDeviceMetricsOverride',
                    { width, height, deviceScaleFactor, mobile: false });
  }

  async open(url) {
    const loaded = this.event('Page.loadEventFired');
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async key(chord) {
    // "Ctrl+B", "Alt+P", "ArrowDown", "Enter", "Escape"
    const parts = chord.split('+');
    const name = parts.pop();
    const modifiers = (parts.includes('Alt') ? 1 : 0) | (parts.includes('Ctrl') ? 2 : 0) |
                      (parts.includes('Shift') ? 8 : 0);
    const named = {
      ArrowDown: 40, ArrowUp: 38, ArrowLeft: 37, ArrowRight: 39, Enter: 13, Escape: 27, Tab: 9,
    };
    let key, code, keyCode;
    if (named[name]) {
      key = name;
      code = name;
      keyCode = named[name];
    } else if (/^[A-Z]$/.test(name)) {
      key = parts.length ? name.toLowerCase() : name.toLowerCase();
      code = 'Key' + name;
      keyCode = name.charCodeAt(0);
    } else {
      key = name;
      code = 'Digit' + name;
      keyCode = name.charCodeAt(0);
    }
    const base = { modifiers, key, code, windowsVirtualKeyCode: keyCode };
    const text = !modifiers && key.length === 1 ? key : undefined;
    await this.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', ...base,
                                                 ...(text ? { text } : {}) });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  }

  async mouse(type, x, y, extra = {}) {
    await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', ...extra });
  }

  async click(x, y) {
    await this.mouse('mouseMoved', x, y, { button: 'none' });
    await this.mouse('mousePressed', x, y, { clickCount: 1, buttons: 1 });
    await this.mouse('mouseReleased', x, y, { clickCount: 1, buttons: 0 });
  }

  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }
}

export async function launch() {
  const executable = findChromium();
  if (!executable) throw new Error('no chromium to run the page in');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'moravel-chromium-'));
  const child = spawn(executable, [...chromiumArguments(userDataDir), 'about:blank'],
                      { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  const browser = new Browser(child, userDataDir);
  running.add(browser);
  child.once('exit', () => running.delete(browser));
  await browser.send('Browser.getVersion');
  return browser;
}
