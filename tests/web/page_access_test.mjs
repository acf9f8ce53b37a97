// The page for everyone, in both ways in, in Debian's chromium: axe-core (pinned in
// web/package.json) over the page in every state (start, mid-conversation, ended, storage
// refused) on a phone and on a desktop, with no serious or critical violation; a reply's text
// in Chromium's accessibility tree, to be read; and a screenshot of every state, into
// DORVISH_WEB_OUT.
//
//   DORVISH_SITE=build-wasm/site DORVISH_WEB_PREFIX=/scratch/prefix DORVISH_WEB_OUT=build-wasm \
//     node --test tests/web/page_access_test.mjs
//
// DORVISH_SITE is the static site (the in-page way); DORVISH_WEB_PREFIX an install prefix with
// dorvish-web (the socket way). A way not given is skipped.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  assertBannerWhole, launchBrowser, layoutOf, leave, openPage, output, quietOutput, screenRows, serveFolder, settle,
  startInstalledDorvishWeb, statusOf, until,
} from './page_driver.mjs';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const outDir = process.env.DORVISH_WEB_OUT || os.tmpdir();
const site = process.env.DORVISH_SITE;
const prefix = process.env.DORVISH_WEB_PREFIX;
const hasDorvishWeb = prefix && fs.existsSync(path.join(prefix, 'bin', 'dorvish-web'));

const refuseStorage = () => Object.defineProperty(window, 'localStorage', {
  get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
});

// The two ways in: how to start a server for it, how the page says it converses, and how to
// wait for the program's answer.
const ways = [
  {
    name: 'in-page',
    skip: site ? false : 'DORVISH_SITE names no built site',
    serve: async () => serveFolder(site),
    running: 'Running in this page',
    answered: (page, from) => settle(page, from),
  },
  {
    name: 'socket',
    skip: hasDorvishWeb ? false : 'DORVISH_WEB_PREFIX names no install with dorvish-web',
    serve: async () => {
      const server = await startInstalledDorvishWeb(prefix);
      return { url: server.url, close: () => server.stop() };
    },
    running: 'Connected',
    answered: (page, from) => quietOutput(page, from),
  },
];
const viewports = [['phone', { width: 390, height: 844 }], ['desktop', { width: 1280, height: 800 }]];

let browser;
before(async () => {
  if (ways.some((way) => !way.skip)) browser = await launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
});

// axe-core over the whole page, by the rules of WCAG 2.0 to 2.2, A and AA, and axe's best
// practices: the violations, their count by impact, and the rules the page passed.
const rulesOf = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
async function axe(page) {
  await page.evaluate(axeSource);
  const results = await page.evaluate(async (tags) => {
    const r = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    return {
      violations: r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) })),
      passes: r.passes.map((p) => p.id),
    };
  }, rulesOf);
  const counts = { critical: 0, serious: 0, moderate: 0, minor: 0 };
  for (const v of results.violations) counts[v.impact] += v.nodes.length;
  return { ...results, counts };
}
const figures = [];

for (const way of ways) {
  test(`${way.name}: axe-core finds nothing serious or critical in any state, phone or desktop`, { skip: way.skip }, async () => {
    const server = await way.serve();
    try {
      for (const [device, viewport] of viewports) {
        const check = async (page, state) => {
          const { violations, passes, counts } = await axe(page);
          // The rules that matter most here ran and found the page sound.
          for (const rule of ['button-name', 'color-contrast', 'aria-allowed-role', 'target-size', 'landmark-one-main']) {
            assert.ok(passes.includes(rule), `${way.name}, ${device}, ${state}: ${rule} passed (${passes.join(' ')})`);
          }
          const line = `axe-core, ${way.name}, ${device}, ${state}: ${counts.critical} critical, ${counts.serious} serious, ${counts.moderate} moderate, ${counts.minor} minor`
            + (violations.length ? ` (${violations.map((v) => `${v.id}: ${v.nodes.join(', ')}`).join('; ')})` : '');
          console.log(line);
          figures.push(line);
          assert.deepEqual(violations.filter((v) => v.impact === 'serious' || v.impact === 'critical'), [], line);
          await page.screenshot({ path: path.join(outDir, `page-${way.name}-${state}-${viewport.width}x${viewport.height}.png`) });
        };
        const { page, context } = await openPage(browser, server.url, { viewport });
        try {
          await until('the name question', async () => (await output(page)).includes('Are you Bob?'));
          await way.answered(page, 0);
          // The banner's words whole, however the output came.
          assertBannerWhole(await screenRows(page), (await layoutOf(page)).cols);
          await check(page, 'start');
          for (const line of ['yes', 'my sister never calls me', 'tell me some gossip', 'i feel lonely most evenings']) {
            const from = (await output(page)).length;
            await page.keyboard.type(line);
            await page.keyboard.press('Enter');
            await way.answered(page, from);
          }
          await check(page, 'mid-conversation');
          await leaveBy(page, way);
          await until('the end', async () => (await statusOf(page)) === 'Conversation ended');
          await check(page, 'ended');
        } finally {
          await context.close();
        }
        const refused = await openPage(browser, server.url, { viewport, init: refuseStorage });
        try {
          await until('the name question', async () => (await output(refused.page)).includes('Are you Bob?'));
          await way.answered(refused.page, 0);
          await check(refused.page, 'storage-refused');
        } finally {
          await refused.context.close();
        }
      }
      fs.writeFileSync(path.join(outDir, `page-access-${way.name}.txt`), `${figures.filter((f) => f.includes(`, ${way.name},`)).join('\n')}\n`);
    } finally {
      await server.close();
    }
  });

  test(`${way.name}: a reply's text is in Chromium's accessibility tree, in the conversation's log`, { skip: way.skip }, async () => {
    const server = await way.serve();
    const { page, context } = await openPage(browser, server.url);
    try {
      await until('the name question', async () => (await output(page)).includes('Are you Bob?'));
      await way.answered(page, 0);
      let from = (await output(page)).length;
      await page.keyboard.type('yes');
      await page.keyboard.press('Enter');
      await way.answered(page, from);
      from = (await output(page)).length;
      await page.keyboard.type('my cat ignores me');
      await page.keyboard.press('Enter');
      const answer = await way.answered(page, from);
      // The reply's first row, as the program wrote it.
      const reply = answer.split('\r\n').find((row) => row.startsWith('- ')).trimEnd();
      const cdp = await context.newCDPSession(page);
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      const named = (node) => (node.name && node.name.value) || '';
      const log = nodes.find((node) => node.role && node.role.value === 'log');
      assert.ok(log, 'a log in the tree');
      assert.equal(named(log), 'What Dorvish and you said');
      assert.ok(nodes.some((node) => !node.ignored && named(node) === reply), `"${reply}" to be read`);
      for (const control of ['Save conversation']) {
        assert.ok(nodes.some((node) => node.role && node.role.value === 'button' && named(node) === control), control);
      }
    } finally {
      await context.close();
      await server.close();
    }
  });
}

// Says BYE until the program lets go, through either way in.
async function leaveBy(page, way) {
  if (way.name === 'in-page') return leave(page);
  for (let attempt = 0; attempt < 10; attempt++) {
    const from = (await output(page)).length;
    await page.keyboard.type('bye');
    await page.keyboard.press('Enter');
    if ((await way.answered(page, from)).includes('Goodbye!')) return;
    const again = (await output(page)).length;
    await page.keyboard.type('yes');
    await page.keyboard.press('Enter');
    await way.answered(page, again);
  }
  assert.fail('the program never let go of the conversation');
}
