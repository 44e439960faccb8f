// The page's half of the web window services (WebWindowSystem): windows with a caption, a
// close box and a minimise button, HTML menus built from the menu tree, controls, a canvas for
// each client area, timers, and the keyboard. The program decides everything; this script
// draws what it is told and reports what the user does, in CSS pixels.
'use strict';

var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  const windows = new Map();  // id -> window record
  const timers = new Map();   // id -> { interval, next, handle }
  const shortcuts = new Set();
  let desktop = null;
  let taskbar = null;
  let active = 0;
  let topZ = 10;
  let menus = null;  // the open menus: { win, top, path: [{ node, element, highlighted }] }

  const program = (name, ...args) => Module['_moravel_' + name](...args);

  // A string argument lives in the program's memory for the call.
  function programWithText(name, window, text) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    try {
      Module.stringToUTF8(text, pointer, size);
      return Module['_moravel_' + name](window, pointer);
    } finally {
      Module._free(pointer);
    }
  }

  function element(tag, className, parent) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (parent) parent.appendChild(made);
    return made;
  }

  // "开始（&B）": the text with its access letter underlined, and the letter.
  function caption(target, text) {
    let letter = '';
    let i = 0;
    while (i < text.length) {
      const amp = text.indexOf('&', i);
      if (amp < 0 || amp + 1 >= text.length) {
        target.appendChild(document.createTextNode(text.slice(i)));
        break;
      }
      target.appendChild(document.createTextNode(text.slice(i, amp)));
      const next = text[amp + 1];
      if (next === '&') {
        target.appendChild(document.createTextNode('&'));
      } else {
        element('u', '', target).textContent = next;
        if (!letter) letter = next.toUpperCase();
      }
      i = amp + 2;
    }
    return letter;
  }

  function chordOf(event) {
    if (!event.ctrlKey || event.altKey || event.metaKey) return '';
    let letter = '';
    if (/^Key[A-Z]$/.test(event.code)) letter = event.code[3];
    else if (/^[a-zA-Z]$/.test(event.key)) letter = event.key.toUpperCase();
    return letter ? (event.shiftKey ? 'Ctrl+Shift+' : 'Ctrl+') + letter : '';
  }

  function letterOf(event) {
    if (/^Key[A-Z]$/.test(event.code)) return event.code[3];
    if (/^Digit[0-9]$/.test(event.code)) return event.code[5];
    return event.key.length === 1 ? event.key.toUpperCase() : '';
  }

  // --- Menus --------------------------------------------------------------------------------

  // The menu tree from the definition's list of levels.
  function menuTree(items) {
    const root = { children: [] };
    const stack = [root];
    items.forEach((item, number) => {
      const node = { number, level: item.level, caption: item.caption, shortcut: item.shortcut,
                     children: [] };
      while (stack.length > item.level) stack.pop();
      stack[stack.length - 1].children.push(node);
      stack.push(node);
    });
    return root.children;
  }

  function usable(win, node) {
    const state = win.items[node.number];
    return state.visible && state.enabled && node.caption !== '-';
  }

  function buildMenu(win, nodes) {
    const list = element('div', 'mv-menu');
    list.setAttribute('role', 'menu');
    for (const node of nodes) {
      if (node.caption === '-') {
        node.element = element('div', 'mv-separator', list);
        win.items[node.number].element = node.element;
        continue;
      }
      const entry = element('div', 'mv-item', list);
      entry.setAttribute('role', 'menuitem');
      element('span', 'mv-check', entry);
      node.letter = caption(element('span', 'mv-text', entry), node.caption);
      element('span', 'mv-shortcut', entry).textContent = node.shortcut;
      element('span', node.children.length ? 'mv-arrow' : 'mv-no-arrow', entry);
      node.element = entry;
      win.items[node.number].element = entry;
      if (node.children.length) {
        node.menu = buildMenu(win, node.children);
        entry.appendChild(node.menu);
      }
      entry.addEventListener('pointerenter', () => {
        if (menus && menus.win === win) hover(node);
      });
      entry.addEventListener('pointerdown', (event) => event.stopPropagation());
      entry.addEventListener('click', (event) => {
        event.stopPropagation();
        choose(win, node);
      });
    }
    return list;
  }

  function buildMenuBar(win, bar, nodes) {
    win.tops = nodes;
    for (const node of nodes) {
      const entry = element('div', 'mv-top', bar);
      entry.setAttribute('role', 'menuitem');
      node.letter = caption(entry, node.caption);
      node.element = entry;
      win.items[node.number].element = entry;
      node.menu = buildMenu(win, node.children);
      entry.appendChild(node.menu);
      entry.addEventListener('pointerdown', (event) => {
        event.stopPropagation();
        activate(win.id);
        if (menus && menus.top === node) closeMenus();
        else openTop(win, node, false);
      });
      entry.addEventListener('pointerenter', () => {
        if (menus && menus.win === win && menus.top !== node) openTop(win, node, false);
      });
    }
  }

  function visibleEntries(win, nodes) {
    return nodes.filter((node) => node.caption !== '-' && win.items[node.number].visible);
  }

  function highlight(level, node) {
    if (level.highlighted) level.highlighted.element.classList.remove('mv-highlighted');
    level.highlighted = node;
    if (node) node.element.classList.add('mv-highlighted');
  }

  function closeFrom(depth) {
    while (menus.path.length > depth) {
      const level = menus.path.pop();
      highlight(level, null);
      level.owner.element.classList.remove('mv-open');
    }
  }

  function openTop(win, node, highlightFirst) {
    closeMenus();
    menus = { win, top: node, path: [] };
    openSubmenu(node, highlightFirst);
  }

  function openSubmenu(node, highlightFirst) {
    node.element.classList.add('mv-open');
    const level = { owner: node, highlighted: null };
    menus.path.push(level);
    if (highlightFirst) {
      const first = visibleEntries(menus.win, node.children).find((n) => usable(menus.win, n));
      highlight(level, first || null);
    }
  }

  function closeMenus() {
    if (!menus) return;
    closeFrom(0);
    menus = null;
  }

  function depthOf(node) {
    return menus.path.findIndex((level) => level.owner.children.includes(node));
  }

  function hover(node) {
    const depth = depthOf(node);
    if (depth < 0) return;
    closeFrom(depth + 1);
    highlight(menus.path[depth], node);
    if (node.children.length && menus.win.items[node.number].enabled) openSubmenu(node, false);
  }

  function choose(win, node) {
    if (!usable(win, node)) return;
    if (node.children.length) {
      if (!menus || menus.win !== win) return;
      const depth = depthOf(node);
      if (depth < 0) return;
      closeFrom(depth + 1);
      highlight(menus.path[depth], node);
      openSubmenu(node, true);
      return;
    }
    closeMenus();
    program('menu', win.id, node.number);
  }

  // The entry `by` places from `from` in a list that wraps round; the first or last without one.
  function step(list, from, by) {
    if (!list.length) return null;
    const at = list.indexOf(from);
    if (at < 0) return list[by > 0 ? 0 : list.length - 1];
    return list[(at + by + list.length) % list.length];
  }

  function menuKey(event) {
    const win = menus.win;
    const level = menus.path[menus.path.length - 1];
    const entries = visibleEntries(win, level.owner.children);
    const tops = visibleEntries(win, win.tops);
    const moveTop = (by) => {
      const next = step(tops, menus.top, by);
      if (next) openTop(win, next, true);
    };
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowUp': {
        const by = event.key === 'ArrowDown' ? 1 : -1;
        let next = level.highlighted;
        for (let i = 0; i < entries.length; ++i) {
          next = step(entries, next, by);
          if (next && usable(win, next)) break;
        }
        highlight(level, next && usable(win, next) ? next : level.highlighted);
        return true;
      }
      case 'ArrowRight':
        if (level.highlighted && level.highlighted.children.length) choose(win, level.highlighted);
        else moveTop(1);
        return true;
      case 'ArrowLeft':
        if (menus.path.length > 1) closeFrom(menus.path.length - 1);
        else moveTop(-1);
        return true;
      case 'Enter':
      case ' ':
        if (level.highlighted) choose(win, level.highlighted);
        return true;
      case 'Escape':
        if (menus.path.length > 1) closeFrom(menus.path.length - 1);
        else closeMenus();
        return true;
      case 'Alt':
        closeMenus();
        return true;
      default: {
        const letter = letterOf(event);
        if (!letter || event.ctrlKey || event.metaKey) return false;
        if (event.altKey) return false;
        const match = entries.find((node) => node.letter === letter && usable(win, node));
        if (match) choose(win, match);
        return true;
      }
    }
  }

  // --- Keyboard -----------------------------------------------------------------------------

  window.addEventListener('keydown', (event) => {
    if (!windows.size) return;
    const chord = chordOf(event);
    if (chord && shortcuts.has(chord)) {
      // Taken from the browser whether or not the item can take it now.
      event.preventDefault();
      closeMenus();
      if (windows.has(active)) programWithText('shortcut', active, chord);
      return;
    }
    if (menus && menuKey(event)) {
      event.preventDefault();
      return;
    }
    const win = windows.get(active);
    if (event.altKey && !event.ctrlKey && !event.metaKey && win && win.tops) {
      const letter = letterOf(event);
      const top = visibleEntries(win, win.tops).find((node) => node.letter === letter);
      if (top) {
        event.preventDefault();
        openTop(win, top, true);
      }
    }
  }, true);

  document.addEventListener('pointerdown', () => closeMenus());

  // --- Windows ------------------------------------------------------------------------------

  function activate(id) {
    const win = windows.get(id);
    if (!win) return;
    if (active !== id) {
      const previous = windows.get(active);
      if (previous) previous.frame.classList.remove('mv-active');
      active = id;
    }
    win.frame.classList.add('mv-active');
    win.frame.style.zIndex = String(++topZ);
  }

  function drag(win, handle, onMove) {
    handle.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || event.target.closest('button')) return;
      event.preventDefault();
      handle.setPointerCapture(event.pointerId);
      const start = { x: event.clientX, y: event.clientY, left: win.left, top: win.top,
                      width: win.width, height: win.height };
      const move = (moved) => onMove(start, moved.clientX - start.x, moved.clientY - start.y);
      const end = () => {
        handle.removeEventListener('pointermove', move);
        handle.removeEventListener('pointerup', end);
        handle.removeEventListener('pointercancel', end);
      };
      handle.addEventListener('pointermove', move);
      handle.addEventListener('pointerup', end);
      handle.addEventListener('pointercancel', end);
    });
  }

  function captionButton(bar, kind, title, action) {
    const button = element('button', 'mv-' + kind, bar);
    button.type = 'button';
    button.title = title;
    button.setAttribute('aria-label', title);
    button.tabIndex = -1;
    button.addEventListener('pointerdown', (event) => event.stopPropagation());
    button.addEventListener('click', action);
  }

  function fontOf(definition) {
    return `${definition.points * 4 / 3}px "${definition.font}", "MoravelCJK", sans-serif`;
  }

  function createWindow(id, definition) {
    const frame = element('div', 'mv-window', desktop);
    frame.hidden = true;
    frame.style.font = fontOf(definition);
    // The caption and the menu bar make up the rest of the top.
    const [left, , right, bottom] = definition.frame;
    frame.style.borderWidth = `${left}px ${right}px ${bottom}px ${left}px`;
    const win = { id, frame, items: [], left: 0, top: 0, width: 0, height: 0, definition };
    windows.set(id, win);
    definition.menu.forEach((item) => {
      win.items.push({ checked: false, enabled: true, visible: item.visible, element: null });
      if (item.shortcut) shortcuts.add(item.shortcut);
    });

    const bar = element('div', 'mv-caption', frame);
    element('span', 'mv-title', bar).textContent = definition.caption;
    if (definition.sizable) {
      captionButton(bar, 'minimise', '最小化', () => program('minimise', id));
    }
    captionButton(bar, 'close', '关闭', () => program('close', id));
    drag(win, bar, (start, dx, dy) => program('move', id, start.left + dx, start.top + dy));

    if (definition.menu.length) {
      const menuBar = element('div', 'mv-menubar', frame);
      menuBar.setAttribute('role', 'menubar');
      buildMenuBar(win, menuBar, menuTree(definition.menu));
      win.items.forEach((state, number) => applyItem(win, number));
    }

    const client = element('div', 'mv-client', frame);
    win.client = client;
    if (!definition.controls.length) {
      const canvas = element('canvas', '', client);
      win.canvas = canvas;
      // Opaque, and desynchronized: the canvas reaches the screen without waiting for the
      // page's own frame, which costs the browser less at 100 drawn ticks a second. The pixels
      // are the same; a browser without the option ignores it.
      win.context = canvas.getContext('2d', { alpha: false, desynchronized: true });
    }
    win.firstFocus = null;
    definition.controls.forEach((control, number) => {
      const made = element(control.button ? 'button' : 'div', control.button ? 'mv-button' : 'mv-label',
                           client);
      made.textContent = control.caption;
      Object.assign(made.style, { left: control.left + 'px', top: control.top + 'px',
                                  width: control.width + 'px', height: control.height + 'px' });
      if (control.button) {
        made.type = 'button';
        made.addEventListener('click', () => program('control', id, number));
        if (!win.firstFocus) win.firstFocus = made;
      }
    });
    if (definition.sizable) {
      const grip = element('div', 'mv-grip', frame);
      drag(win, grip, (start, dx, dy) => program('resize', id, start.width + dx, start.height + dy));
    }
    frame.addEventListener('pointerdown', () => activate(id));

    const button = element('button', 'mv-task', taskbar);
    button.type = 'button';
    button.textContent = definition.caption;
    button.hidden = true;
    button.addEventListener('click', () => program('restore', id));
    win.task = button;
  }

  function applyItem(win, number) {
    const state = win.items[number];
    if (!state.element) return;
    state.element.hidden = !state.visible;
    state.element.classList.toggle('mv-checked', state.checked);
    state.element.classList.toggle('mv-disabled', !state.enabled);
    state.element.setAttribute('aria-disabled', String(!state.enabled));
    if (state.element.classList.contains('mv-item')) {
      state.element.setAttribute('aria-checked', String(state.checked));
    }
  }

  function destroyWindow(id) {
    const win = windows.get(id);
    if (!win) return;
    if (menus && menus.win === win) closeMenus();
    setTimer(id, 0);
    win.frame.remove();
    win.task.remove();
    windows.delete(id);
    if (active === id) {
      active = 0;
      let best = null;
      for (const other of windows.values()) {
        if (!other.frame.hidden && (!best || +other.frame.style.zIndex > +best.frame.style.zIndex)) {
          best = other;
        }
      }
      if (best) activate(best.id);
    }
  }

  function placeWindow(id, left, top, width, height, clientWidth, clientHeight) {
    const win = windows.get(id);
    if (!win) return;
    Object.assign(win, { left, top, width, height });
    Object.assign(win.frame.style, { left: left + 'px', top: top + 'px', width: width + 'px',
                                     height: height + 'px' });
    win.client.style.width = clientWidth + 'px';
    win.client.style.height = clientHeight + 'px';
    // The canvas is as large as the client area: every frame the browser shows copies all of
    // it. A new size clears it; the program repaints the whole area after every resize.
    if (win.canvas && (win.canvas.width !== clientWidth || win.canvas.height !== clientHeight)) {
      win.canvas.width = clientWidth;
      win.canvas.height = clientHeight;
      win.canvas.style.width = clientWidth + 'px';
      win.canvas.style.height = clientHeight + 'px';
    }
  }

  function showWindow(id, shown, minimised) {
    const win = windows.get(id);
    if (!win) return;
    win.frame.hidden = !shown || minimised;
    win.task.hidden = !(shown && minimised);
    taskbar.hidden = ![...windows.values()].some((other) => !other.task.hidden);
    if (minimised && menus && menus.win === win) closeMenus();
  }

  function activateWindow(id) {
    const win = windows.get(id);
    if (!win) return;
    activate(id);
    if (win.firstFocus) win.firstFocus.focus();
  }

  function setMenuItem(id, number, checked, enabled, visible) {
    const win = windows.get(id);
    if (!win || !win.items[number]) return;
    Object.assign(win.items[number], { checked, enabled, visible });
    applyItem(win, number);
  }

  function putPixels(id, rgba, x, y, width, height) {
    const win = windows.get(id);
    if (!win || !win.context) return;
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4);
    win.context.putImageData(new ImageData(pixels, width, height), x, y);
  }

  // --- Timers: every interval while the page is visible; a late one is not made up ----------

  function schedule(id, timer) {
    timer.handle = setTimeout(() => fire(id, timer), Math.max(0, timer.next - performance.now()));
  }

  function fire(id, timer) {
    if (timers.get(id) !== timer) return;
    timer.handle = 0;
    if (document.hidden) return;  // visibilitychange starts it again
    program('timer', id);
    if (timers.get(id) !== timer) return;
    const now = performance.now();
    timer.next += timer.interval;
    if (timer.next < now) timer.next = now + timer.interval;
    schedule(id, timer);
  }

  function setTimer(id, interval) {
    const running = timers.get(id);
    if (running) {
      clearTimeout(running.handle);
      timers.delete(id);
    }
    if (interval <= 0) return;
    const timer = { interval, next: performance.now() + interval, handle: 0 };
    timers.set(id, timer);
    if (!document.hidden) schedule(id, timer);
  }

  document.addEventListener('visibilitychange', () => {
    for (const [id, timer] of timers) {
      clearTimeout(timer.handle);
      timer.handle = 0;
      if (!document.hidden) {
        timer.next = performance.now() + timer.interval;
        schedule(id, timer);
      }
    }
  });

  function ended(status, message) {
    closeMenus();
    for (const id of [...windows.keys()]) destroyWindow(id);
    for (const id of [...timers.keys()]) setTimer(id, 0);
    shortcuts.clear();
    taskbar.hidden = true;
    if (Module.onEnded) Module.onEnded(status, message);
  }

  // The desktop the windows stand on, and the bar of minimised windows at its foot.
  function attach(root) {
    desktop = root;
    taskbar = element('div', 'mv-taskbar', root);
    taskbar.hidden = true;
  }

  Module.page = { attach, createWindow, destroyWindow, placeWindow, showWindow, activateWindow,
                  setMenuItem, putPixels, setTimer, ended };
})();
